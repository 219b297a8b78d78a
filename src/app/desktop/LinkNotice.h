#pragma once
// Links the game asks the desktop to open (the store page, a feedback mail) go to the system
// as one argument, never through a shell, and the player sees that something happened: a
// short notice over the game, "Opened the store page" / "Opened your mail program", or why
// nothing could open it. Each notice is also written to the debug log.
#include <string>

#include "platform/Runtime.h"

namespace scope {

class LinkNotice {
public:
    // Routes the runtime's link requests to the system (when `systemOpens`, else every
    // request reports that this desktop has no program for links).
    static void install(Runtime& rt, bool systemOpens);
    // The notice for a link and whether the system took it.
    static std::string text(const std::string& url, bool opened);
};

}  // namespace scope
