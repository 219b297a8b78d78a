/*
 * Keeps one process-wide list of overlays, unique by name and sorted again at each add, so all()
 * hands it out as it stands.
 */
#include "app/desktop/DesktopOverlays.h"

#include <algorithm>

namespace scope {

std::vector<DesktopOverlays::Entry>& DesktopOverlays::table() {
    // Built on the first call, so static registrations in other source files can run before this
    // file's own statics.
    static std::vector<Entry> t;
    return t;
}

void DesktopOverlays::add(std::string name, int order, PaintFn paint) {
    remove(name);
    auto& t = table();
    t.push_back({std::move(name), order, std::move(paint)});
    std::stable_sort(t.begin(), t.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
}

bool DesktopOverlays::remove(const std::string& name) {
    auto& t = table();
    auto it = std::find_if(t.begin(), t.end(), [&](const Entry& e) { return e.name == name; });
    if (it == t.end()) return false;
    t.erase(it);
    return true;
}

const std::vector<DesktopOverlays::Entry>& DesktopOverlays::all() { return table(); }

}  // namespace scope
