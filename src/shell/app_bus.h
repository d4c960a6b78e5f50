#pragma once

#include "shell/command_line.h"
#include "util/result.h"

#include <gio/gio.h>

#include <chrono>
#include <functional>

namespace quillframe {

/// The running app's interface on the user's session bus, which the command line (and any
/// desktop's own shortcut settings or scripts) call.
inline constexpr const char* kAppBusName = "org.quillframe.Quillframe";
inline constexpr const char* kAppBusPath = "/org/quillframe/Quillframe";
inline constexpr const char* kAppBusInterface = "org.quillframe.Quillframe";

/// What a call may ask the app to do; each runs on the main thread.
struct AppBusActions {
    std::function<void()> show_main_window;
    std::function<void()> capture;
    /// 0 seconds: the delay the user set in the app.
    std::function<void(unsigned seconds)> capture_delayed;
};

/// Exports the interface (ShowMainWindow, Capture, CaptureDelayed(u seconds)) and owns the bus
/// name. Calls from another user's connection are refused with AccessDenied.
class AppBusService {
public:
    explicit AppBusService(AppBusActions actions) : actions_(std::move(actions)) {}
    AppBusService(const AppBusService&) = delete;
    AppBusService& operator=(const AppBusService&) = delete;
    ~AppBusService();

    /// Registers the object and asks for the name on `connection` (kept for the service's life).
    Status start(GDBusConnection* connection);

    /// Serves one call whose caller has been checked; public for the dispatcher only.
    void serve(GDBusMethodInvocation* invocation);
    [[nodiscard]] GDBusConnection* connection() const { return connection_; }

private:
    AppBusActions actions_;
    GDBusConnection* connection_ = nullptr;
    guint registration_ = 0;
    guint name_owner_ = 0;
};

/// Asks the instance that runs on this user's session bus to do what `request` says (no action:
/// show its main window). Waits up to `owner_wait` for the name to appear, since the instance may
/// have taken its lock a moment before it owns the name.
Status ask_running_instance(const LaunchRequest& request, std::chrono::milliseconds owner_wait);

}  // namespace quillframe
