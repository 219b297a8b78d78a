#pragma once
// The overlays painted over every frame, by name. Modules add theirs with a static
// registration, in any order; lower `order` is painted first (further down):
//
//   const bool registered = [] {
//       DesktopOverlays::add("debug", 50, [](OverlayPainter& p) { ... });
//       return true;
//   }();
#include <functional>
#include <string>
#include <vector>

#include "app/desktop/OverlayPainter.h"

namespace scope {

class DesktopOverlays {
public:
    using PaintFn = std::function<void(OverlayPainter&)>;
    struct Entry {
        std::string name;
        int order = 0;
        PaintFn paint;
    };

    // Adding a name again replaces that overlay.
    static void add(std::string name, int order, PaintFn paint);
    static bool remove(const std::string& name);
    // Sorted by order, then by name.
    static const std::vector<Entry>& all();

private:
    static std::vector<Entry>& table();
};

}  // namespace scope
