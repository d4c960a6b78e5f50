#pragma once

#include "shell/app_bus.h"
#include "shell/asset_server.h"
#include "shell/bridge.h"
#include "shell/command_line.h"
#include "shell/command_table.h"
#include "shell/deferred_actions.h"
#include "shell/events.h"
#include "shell/glib_scheduler.h"
#include "shell/shared_state.h"
#include "shell/web_engine.h"
#include "shell/windows.h"
#include "upload/http_service.h"

#include <gio/gio.h>

#include <memory>

namespace quillframe {

/// The static application context: identity, the main window's configuration, the window
/// labels pages may use, and the embedded UI assets.
struct AppContext {
    GResource* assets = nullptr;
    WindowOptions main_window;
};

/// Builds the context; fails when the embedded assets lack the entry page.
Result<AppContext> create_app_context();

/// The running application shell: windows, events, commands and shared state.
class Application {
public:
    Application(AppContext context, bool automation);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Creates the main window and wires every facility; a failure is the build error.
    Status build();
    /// Runs the event loop until `exit`; runs the teardown before returning the status.
    int run();
    /// Ends the event loop; `run` then returns `code`.
    void exit(int code);
    /// Does what a launch or a session-bus call asks; a capture waits until the main page listens.
    void perform(const LaunchRequest& request);
    /// Exports the app's session-bus interface; without a session bus the app runs without it.
    void start_app_bus();

    WindowManager& windows() { return windows_; }
    EventHub& events() { return events_; }
    CommandTable& commands() { return commands_; }
    SharedState& state() { return state_; }
    Scheduler& scheduler() { return scheduler_; }

private:
    void register_commands();
    void setup();
    void restart();
    CloseDecision on_close_requested(AppWindow& window);
    /// The window manager closed the crash window: the page clears its report, then the program ends.
    void close_crash_window();
    void attach_automation();

    AppContext context_;
    GlibScheduler scheduler_;
    HttpService http_;
    AssetServer assets_;
    WebEngine engine_;
    WindowManager windows_;
    EventHub events_;
    CommandTable commands_;
    Bridge bridge_;
    SharedState state_;
    DeferredActions page_actions_;
    std::unique_ptr<AppBusService> app_bus_;
    int exit_code_ = 0;
    bool exiting_ = false;
};

/// Brings the crash-report window forward if there is one, else the main window.
void show_main_window(Application& app);

/// The process entry: command line, start-up, event loop, shutdown. Returns the exit status.
int run_quillframe(int argc, char** argv);

}  // namespace quillframe
