#pragma once

#include "shell/command_table.h"
#include "shell/shared_state.h"
#include "shell/tray_menu.h"
#include "util/gobject_ptr.h"
#include "util/result.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <memory>
#include <mutex>
#include <string>

namespace quillframe {

/// The tray menu's four items, behind their own lock. Registered in the shared state once the menu exists.
struct TrayMenuItems {
    std::mutex lock;
    GObjectPtr<GtkMenuItem> show;
    GObjectPtr<GtkMenuItem> capture;
    GObjectPtr<GtkMenuItem> capture_delay;
    GObjectPtr<GtkMenuItem> quit;

    [[nodiscard]] GtkMenuItem* handle(TrayItem item) const;
};

/// The tray icon and its menu. Kept in the shared state; lives until the process exits.
class TrayIcon {
public:
    TrayIcon(GObjectPtr<AppIndicator> indicator, GObjectPtr<GtkMenu> menu)
        : indicator_(std::move(indicator)), menu_(std::move(menu)) {}

    [[nodiscard]] AppIndicator* indicator() const { return indicator_.get(); }

private:
    GObjectPtr<AppIndicator> indicator_;
    GObjectPtr<GtkMenu> menu_;
};

inline constexpr const char* kTrayId = "quillframe-tray";
inline constexpr const char* kTrayTooltip = "Quillframe";

/// Builds the menu, registers `TrayMenuItems`, then builds the icon from the default window icon
/// and registers the `TrayIcon`. Runs on the main thread, once the event loop is ready.
Status build_tray(SharedState& state, TrayActions actions);

/// Registers `update_tray_labels`.
void register_tray_commands(CommandTable& table, SharedState& state);

/// The unique name of the session bus connection that exports the tray (":1.42").
Result<std::string> session_bus_unique_name();

}  // namespace quillframe
