/*
 * Works out what kind of Linux desktop session the program runs in and serves the answer to the UI
 * as JSON. Environment variables supply the desktop name and session type, and
 * get_capture_environment combines them with the stored portal permission. Nothing is cached here,
 * so each call reads the environment again. The Windows print override shares the same command
 * table but changes nothing on Linux.
 */
#include "commands/platform.h"

#include "platform/portal_prefs.h"
#include "shell/command_table.h"
#include "storage/app_paths.h"
#include "storage/stored_file.h"
#include "util/env.h"
#include "util/json.h"
#include "util/text.h"

#include <glib.h>
#include <unistd.h>

#include <filesystem>

namespace quillframe {

namespace {

bool contains(const std::string& text, const char* needle) {
    return text.find(needle) != std::string::npos;
}

// XDG_RUNTIME_DIR is already per user. The fallback temp directory may be shared, so there the
// user id goes into the name, for example quillframe-1000-print-override.backup for uid 1000.
std::filesystem::path windows_override_backup_path() {
    auto runtime = env_utf8("XDG_RUNTIME_DIR");
    if (runtime.has_value() && !runtime->empty()) {
        return std::filesystem::path(*runtime) / "quillframe-print-override.backup";
    }
    return std::filesystem::path(g_get_tmp_dir()) /
           ("quillframe-" + std::to_string(::getuid()) + "-print-override.backup");
}

}  // namespace

// The variable may hold a list: "ubuntu:GNOME" comes back as "ubuntu:gnome". Callers therefore
// search for a lower-case substring instead of comparing the whole text.
std::string current_desktop() {
    if (auto desktop = env_utf8("XDG_CURRENT_DESKTOP")) return ascii_lower(*desktop);
    if (auto session = env_utf8("DESKTOP_SESSION")) return ascii_lower(*session);
    return "unknown";
}

bool is_gnome_desktop() {
    if (contains(current_desktop(), "gnome")) return true;
    if (env_present("GNOME_SETUP_DISPLAY") || env_present("GNOME_DESKTOP_SESSION_ID")) return true;
    auto session = env_utf8("XDG_SESSION_DESKTOP");
    return session.has_value() && contains(ascii_lower(*session), "gnome");
}

bool is_wayland_session() {
    // A non-empty WAYLAND_DISPLAY decides at once, even when XDG_SESSION_TYPE says "x11".
    if (env_non_empty("WAYLAND_DISPLAY")) return true;
    auto type = env_utf8("XDG_SESSION_TYPE");
    return type.has_value() && ascii_lower(*type) == "wayland";
}

CaptureEnvironment get_capture_environment() {
    CaptureEnvironment environment;
    environment.desktop = current_desktop();
    environment.is_wayland = is_wayland_session();
    if (environment.is_wayland) {
        auto dir = app_data_dir();
        // A failed data directory lookup gives "unknown", just as a missing permission does, so
        // the call itself has no error path.
        environment.screenshot_portal = dir.ok() && load_prefs(dir.value()) ? "granted" : "unknown";
    } else {
        environment.screenshot_portal = "unsupported";
    }
    environment.tray_may_be_invisible = environment.is_wayland && contains(environment.desktop, "gnome");
    return environment;
}

Json capture_environment_json(const CaptureEnvironment& environment) {
    Json json;
    json["os"] = environment.os;
    json["isWayland"] = environment.is_wayland;
    json["screenRecording"] = environment.screen_recording;
    json["desktop"] = environment.desktop;
    json["screenshotPortal"] = environment.screenshot_portal;
    json["trayMayBeInvisible"] = environment.tray_may_be_invisible;
    return json;
}

void restore_orphaned_windows_print_override() {
    const auto path = windows_override_backup_path();
    const auto text = read_stored_record(path);
    if (!text.has_value()) return;
    // With exceptions switched off, bad JSON yields a discarded value. Such a file stays on disk;
    // only one that parses is removed.
    auto parsed = Json::parse(*text, nullptr, false);
    if (parsed.is_discarded()) return;
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing.
    std::filesystem::remove(path, ignored);
}

Status set_windows_print_override_inner(bool /*enabled*/) {
    return Unit{};
}

void register_platform_commands(CommandTable& table) {
    table.add_main("get_capture_environment", [](const CommandCall&) -> Result<Json> {
        return capture_environment_json(get_capture_environment());
    });
    table.add_main("open_screen_recording_settings", [](const CommandCall&) -> Result<Json> {
        return fail("errors.platform.screen_recording_settings_are_only_available_on");
    });
    table.add_main("set_windows_print_override", [](const CommandCall& call) -> Result<Json> {
        auto enabled = call.arg<bool>("enabled");
        if (!enabled.ok()) return fail(enabled.error());
        auto status = set_windows_print_override_inner(enabled.value());
        if (!status.ok()) return fail(status.error());
        return Json(nullptr);
    });
}

}  // namespace quillframe
