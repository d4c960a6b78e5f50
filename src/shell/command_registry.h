#pragma once

#include "desktop/linux_print_override.h"
#include "shell/command_table.h"
#include "shell/events.h"
#include "shell/shared_state.h"
#include "shell/windows.h"
#include "upload/http_service.h"

#include <functional>
#include <string>

namespace quillframe {

/// The long-lived parts of the application the command families act on.
struct AppServices {
    WindowManager& windows;
    EventHub& events;
    SharedState& state;
    Scheduler& scheduler;
    HttpService& http;
};

/// What the process services ask of the running application.
struct AppControls {
    std::function<void(int)> exit;
    std::function<void()> restart;
    /// The main page listens for the events a launch or the session bus sends it.
    std::function<void()> main_page_ready;
    std::string version;
    PortalPrintFallback print_fallback;
};

/// Registers every command family and shell service the pages may call.
void register_app_commands(CommandTable& table, const AppServices& services, const AppControls& controls);

}  // namespace quillframe
