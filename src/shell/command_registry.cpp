/*
 * Fills the command table with the handlers that pages can call, mostly by handing the table and
 * the needed services to each family's own registration function. Process control, version, data
 * folder and page readiness are small enough to be registered here. Many handlers keep references
 * to the windows, events, scheduler and other services, so those must outlive the table. The
 * functions in AppControls are copied into the handlers instead.
 */
#include "shell/command_registry.h"

#include "commands/crash_report.h"
#include "commands/export.h"
#include "commands/gnome_print_override.h"
#include "commands/overlay_capture.h"
#include "commands/platform.h"
#include "commands/screen_capture_commands.h"
#include "commands/upload.h"
#include "desktop/autostart.h"
#include "shell/capture_overlay_window.h"
#include "shell/clipboard.h"
#include "shell/dialogs.h"
#include "shell/global_shortcut_service.h"
#include "shell/image_resources.h"
#include "shell/opener.h"
#include "shell/print_service.h"
#include "shell/secrets.h"
#include "shell/served_captures.h"
#include "shell/shared_state.h"
#include "shell/tray.h"
#include "shell/window_services.h"
#include "storage/app_paths.h"

#include <gdk/gdk.h>

#include <cstdint>
#include <string>

namespace quillframe {

namespace {

void register_process_services(CommandTable& table, Scheduler& scheduler, const AppControls& controls) {
    // Each replies first; the loop ends or restarts on its next turn.
    table.add_main("quit_app", [&scheduler, exit = controls.exit](const CommandCall&) -> Result<Json> {
        // Calling exit directly would run it before this handler has returned its result, and
        // add_main sends the reply only after that return.
        scheduler.run_on_main([exit] { exit(0); });
        return Json(nullptr);
    });
    table.add_main("plugin:process|exit", [&scheduler, exit = controls.exit](const CommandCall& call) -> Result<Json> {
        auto code = call.optional_arg<std::int64_t>("code");
        // A code that is not an integer gives an error reply and the application keeps running.
        if (!code.ok()) return fail(code.error());
        // A missing or null code counts as status 0.
        const int status = static_cast<int>(code.value().value_or(0));
        scheduler.run_on_main([exit, status] { exit(status); });
        return Json(nullptr);
    });
    table.add_main("plugin:process|restart",
                   [&scheduler, restart = controls.restart](const CommandCall&) -> Result<Json> {
                       scheduler.run_on_main(restart);
                       return Json(nullptr);
                   });
    // The version is copied once at registration, so later calls do not touch the controls.
    table.add_main("plugin:app|version",
                   [version = controls.version](const CommandCall&) -> Result<Json> { return Json(version); });
    table.add_main("plugin:path|app_data_dir", [](const CommandCall&) -> Result<Json> {
        auto dir = app_data_dir();
        if (!dir.ok()) return fail(dir.error());
        return Json(dir.value().string());
    });
}

void register_main_view_ready(CommandTable& table, const AppControls& controls) {
    // A call from a window with another label also gets a null reply, but changes nothing.
    table.add_main("main_view_ready", [ready = controls.main_page_ready](const CommandCall& call) -> Result<Json> {
        // Captures asked for before the main page listened for them run now, in order.
        if (call.window_label == "main") ready();
        return Json(nullptr);
    });
}

}  // namespace

// The table keeps one handler per name, so if two families used the same name, the one registered
// later here would replace the earlier one. Keep names distinct when adding a family.
void register_app_commands(CommandTable& table, const AppServices& services, const AppControls& controls) {
    register_platform_commands(table);
    register_screen_capture_commands(table, services.state, services.scheduler);
    // The overlay command receives two callbacks instead of the window manager, which keeps window
    // handling out of the command itself. The backdrop is passed on as a pointer to the caller's
    // object, not as a copy.
    register_overlay_capture_command(
        table, services.state, services.scheduler,
        OverlayWindowControl{
            .open = [&windows = services.windows](
                        const VirtualDesktopBounds& desktop,
                        const BackdropImage& backdrop) { return open_capture_overlay(windows, desktop, &backdrop); },
            .close = [&windows = services.windows] { close_capture_overlay(windows); },
        });
    register_window_services(table, services.windows);
    register_opener_services(table);
    // Image and clipboard services must be given the same store, because clipboard commands take
    // and return image resource ids that have to mean the same image in both.
    register_image_services(table, shared_image_resources());
    register_clipboard_services(table, shared_image_resources());
    register_dialog_services(table, services.windows);
    register_print_services(table, services.windows, services.events);
    register_export_commands(table, services.state.get<ServedCaptures>());
    services.http.register_services(table);
    register_autostart_services(table);
    services.events.register_services(table);
    // The display name is looked up when the callback is called, not at registration. Without a
    // default display it returns an empty string instead of passing null to GDK.
    register_global_shortcut_services(table, services.events, [] {
        GdkDisplay* display = gdk_display_get_default();
        return std::string(display != nullptr ? gdk_display_get_name(display) : "");
    });
    register_process_services(table, services.scheduler, controls);
    register_tray_commands(table, services.state);
    register_secret_commands(table);
    register_crash_report_commands(table);
    register_gnome_print_override_commands(table, controls.print_fallback);
    register_upload_commands(table, services.scheduler);
    register_main_view_ready(table, controls);
}

}  // namespace quillframe
