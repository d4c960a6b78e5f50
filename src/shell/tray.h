#pragma once

#include "shell/command_table.h"
#include "shell/shared_state.h"
#include "shell/status_notifier_item.h"
#include "shell/tray_menu.h"
#include "util/gobject_ptr.h"
#include "util/result.h"

#include <gtk/gtk.h>
#include <libdbusmenu-glib/server.h>

#include <memory>
#include <mutex>
#include <string>

namespace quillframe {

/// One menu entry in both forms it is shown in: exported over D-Bus for the tray host's own menu,
/// and as a GTK item for the menu the icon pops up itself when a host asks for a context menu.
struct TrayMenuEntry {
    GObjectPtr<DbusmenuMenuitem> exported;
    GObjectPtr<GtkMenuItem> popup;
};

/// The tray menu's four items, behind their own lock. Registered in the shared state once the menu exists.
struct TrayMenuItems {
    std::mutex lock;
    TrayMenuEntry show;
    TrayMenuEntry capture;
    TrayMenuEntry capture_delay;
    TrayMenuEntry quit;

    [[nodiscard]] const TrayMenuEntry* entry(TrayItem item) const;
};

/// The tray icon and its menu. Kept in the shared state; lives until the process exits.
struct TrayIcon {
    GObjectPtr<DbusmenuServer> menu_server;
    GObjectPtr<GtkMenu> popup_menu;
    std::unique_ptr<StatusNotifierItem> item;
};

inline constexpr const char* kTrayId = "quillframe-tray";
inline constexpr const char* kTrayTooltip = "Quillframe";
/// Where the item and its menu are exported: the paths appindicator trays use for an item with this
/// id, so anything that looks for the tray there finds it.
inline constexpr const char* kTrayItemPath = "/org/ayatana/NotificationItem/quillframe_tray";
inline constexpr const char* kTrayMenuPath = "/org/ayatana/NotificationItem/quillframe_tray/Menu";

/// Builds the menu, registers `TrayMenuItems`, then exports the StatusNotifierItem with the default
/// window icon and registers the `TrayIcon`. Runs on the main thread, once the event loop is ready.
Status build_tray(SharedState& state, TrayActions actions);

/// Registers `update_tray_labels`.
void register_tray_commands(CommandTable& table, SharedState& state);

/// The unique name of the session bus connection that exports the tray (":1.42").
Result<std::string> session_bus_unique_name();

}  // namespace quillframe
