/*
 * Takes a screenshot through the desktop's own UI and returns it as an encoded PNG payload. The
 * portal dialog comes first; if it yields no image, a command-line tool chosen by desktop name
 * writes a temporary file, which is decoded and then removed. Tool failures are folded into one
 * error, so callers need not tell a cancelled capture from a missing program. The steps block,
 * which is why the command is registered as a worker.
 */
#include "commands/system_capture.h"

#include "capture/capture_errors.h"
#include "capture/temp_png.h"
#include "commands/platform.h"
#include "imaging/image_decoder.h"
#include "imaging/png_encoder.h"
#include "platform/wayland_portal.h"
#include "shell/command_table.h"
#include "storage/app_paths.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace quillframe {

namespace {

/// Runs the program and waits; nullopt when it could not be started, else whether it exited 0.
std::optional<bool> run_tool(std::vector<std::string> argv) {
    // These pointers borrow the strings in `argv`, which must stay alive and unchanged until the
    // spawn returns. The closing null marks the end of the list for GLib.
    std::vector<gchar*> args;
    args.reserve(argv.size() + 1);
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    gint status = 0;
    const gboolean started = g_spawn_sync(nullptr, args.data(), nullptr,
                                          static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                                          nullptr, nullptr, nullptr, nullptr, &status, nullptr);
    if (!started) return std::nullopt;
    // Death by a signal counts as failure here too, not just a non-zero exit code.
    return g_spawn_check_wait_status(status, nullptr) != FALSE;
}

Result<RgbaImage> decode_saved(const std::filesystem::path& path) {
    // O_NOFOLLOW makes the open fail if the last path component is a symbolic link, and O_CLOEXEC
    // keeps the descriptor out of child processes started meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) return fail(kSystemScreenshotUnavailable);
    auto image = decode_image_fd(fd);
    ::close(fd);
    if (!image.ok()) return fail(kSystemScreenshotUnavailable);
    return image;
}

/// `arguments` are followed by the output path.
Result<RgbaImage> run_screenshot_tool(const char* program, std::vector<std::string> arguments, const char* prefix) {
    auto temp = unique_temp_png(prefix);
    if (!temp.ok()) return fail(kSystemScreenshotUnavailable);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(temp.value().path().string());
    const auto exited_ok = run_tool(std::move(argv));
    // In every branch the temporary directory, and whatever the tool wrote, is removed by `temp`.
    if (!exited_ok.has_value() || !*exited_ok) return fail(kSystemScreenshotUnavailable);
    std::error_code error;
    // A tool can exit with 0 without having saved anything, so the exit code alone does not prove
    // there is a picture.
    if (!std::filesystem::is_regular_file(temp.value().path(), error)) return fail(kSystemScreenshotUnavailable);
    // Decoding finishes before `temp` goes out of scope, so the image no longer depends on the
    // file.
    return decode_saved(temp.value().path());
}

/// The interactive portal dialog, when no other portal capture is running.
std::optional<RgbaImage> try_portal_dialog(const std::filesystem::path& dir, std::chrono::milliseconds limit) {
    // Held until this function returns, so the claim covers the whole time the dialog is open.
    CaptureFlight flight;
    if (!flight.held()) return std::nullopt;
    auto image = portal_screenshot(true, limit);
    if (image.ok()) {
        (void)save_prefs(dir, WaylandCapturePrefs{true});
        return std::move(image).value();
    }
    // Only an explicit refusal changes the stored permission; a timeout or other error leaves it
    // as it was. Either way the caller moves on to the desktop's tool.
    if (image.error() == kWaylandScreenshotDenied) mark_portal_denied(dir);
    return std::nullopt;
}

// A recognised desktop gets its own tool and no second attempt. An unrecognised one fails at once
// on Wayland, while on X11 both tools are tried, Xfce's first.
Result<RgbaImage> desktop_tool_capture() {
    const std::string desktop = current_desktop();
    if (desktop.find("xfce") != std::string::npos) return try_xfce_screenshooter();
    if (desktop.find("kde") != std::string::npos || desktop.find("plasma") != std::string::npos) {
        return try_spectacle();
    }
    if (is_wayland_session()) return fail(kSystemScreenshotUnavailable);
    auto xfce = try_xfce_screenshooter();
    if (xfce.ok()) return xfce;
    auto spectacle = try_spectacle();
    if (spectacle.ok()) return spectacle;
    return fail(kSystemScreenshotUnavailable);
}

}  // namespace

Result<RgbaImage> try_spectacle() {
    // "-o" must stay last, because the output path is appended right after it as its value. The
    // same holds for "-s" in the Xfce call.
    return run_screenshot_tool("spectacle", {"-b", "-r", "-o"}, "quillframe-spectacle");
}

Result<RgbaImage> try_xfce_screenshooter() {
    return run_screenshot_tool("xfce4-screenshooter", {"-r", "-s"}, "quillframe-xfce");
}

Result<std::string> capture_via_system_ui(const std::filesystem::path& dir, std::chrono::milliseconds portal_limit) {
    if (auto image = try_portal_dialog(dir, portal_limit)) return encode_png_payload(std::move(*image));
    auto image = desktop_tool_capture();
    if (!image.ok()) return fail(image.error());
    return encode_png_payload(std::move(image).value());
}

void register_system_capture_commands(CommandTable& table) {
    table.add_worker("capture_via_system_ui", [](const CommandCall&) -> Result<Json> {
        auto dir = app_data_dir();
        if (!dir.ok()) return fail(dir.error());
        auto payload = capture_via_system_ui(dir.value());
        if (!payload.ok()) return fail(payload.error());
        return Json(payload.value());
    });
}

}  // namespace quillframe
