/*
 * Turns page requests to save, load, list and delete images into file operations, either on a path
 * the caller chose or on the screenshot history. The handlers read their arguments first, run the
 * operation, and turn its result into JSON or into a failure with the same error text. File work
 * is registered on workers, while the folder path is answered on the main thread. Opening the
 * folder is asynchronous: its reply travels through GIO as a raw pointer until the launch callback
 * takes it back.
 */
#include "commands/export.h"

#include "i18n_error.h"
#include "imaging/png_payload.h"
#include "shell/command_table.h"
#include "shell/served_captures.h"
#include "storage/atomic_file.h"
#include "storage/history_files.h"
#include "util/glib_error.h"
#include "util/gobject_ptr.h"

#include <gio/gio.h>
#include <glib.h>

#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

namespace quillframe {

namespace {

std::int64_t epoch_millis() {
    // GLib counts microseconds, so 1700000000123456 becomes 1700000000123 ms. This is wall-clock
    // time and can step backwards when the system clock is set.
    return g_get_real_time() / 1000;
}

Result<Json> path_reply(Result<std::string> outcome) {
    if (!outcome.ok()) return fail(outcome.error());
    return Json(outcome.value());
}

Result<Json> null_reply(const Status& outcome) {
    if (!outcome.ok()) return fail(outcome.error());
    return Json(nullptr);
}

/// Runs `body` with the string argument `key`, or returns the shell's argument error.
template <typename Body>
Result<Json> with_text(const CommandCall& call, const char* key, Body body) {
    auto text = call.arg<std::string>(key);
    if (!text.ok()) return fail(text.error());
    // The string lives in this frame: `body` may borrow it while it runs but must not keep a
    // reference.
    return body(text.value());
}

Result<Json> save_png_command(const CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path.ok()) return fail(path.error());
    auto payload = call.arg<std::string>("pngBase64");
    if (!payload.ok()) return fail(payload.error());
    return null_reply(save_png_file(path.value(), payload.value()));
}

void on_folder_opened(GObject* /*source*/, GAsyncResult* result, gpointer data) {
    // Takes back the `Reply` that `open_history_folder_command` allocated, so it is freed on both
    // the failure and the success path.
    std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
        (*reply)(fail(take_error_message(error)));
        return;
    }
    (*reply)(Json(nullptr));
}

/// Hands the folder to the desktop's default handler for folders and replies once it was
/// started (or could not be), without waiting for the file manager to exit.
void open_history_folder_command(const CommandCall& /*call*/, Reply reply) {
    auto dir = ensure_history_dir();
    if (!dir.ok()) {
        reply(fail(dir.error()));
        return;
    }
    GObjectPtr<GFile> folder(g_file_new_for_path(dir.value().c_str()));
    GCharPtr uri(g_file_get_uri(folder.get()));
    // The launch outlives this call, so the reply moves to the heap and `on_folder_opened` becomes
    // its owner. Nothing here may use `reply` afterwards.
    g_app_info_launch_default_for_uri_async(uri.get(), nullptr, nullptr, on_folder_opened, new Reply(std::move(reply)));
}

}  // namespace

Result<std::string> save_history_payload(std::string_view payload, const ServedCaptures* served) {
    if (!is_served_capture_url(payload)) return save_history_screenshot(payload, epoch_millis());
    // A large capture is written from the bytes the core serves it from: the page never holds its Base64.
    auto png = served == nullptr ? nullptr : served->find(payload);
    // Reached both when there is no store at all and when the store has no capture for this URL.
    if (png == nullptr) return fail("errors.capture_no_longer_available");
    // The span only borrows the bytes, so `png` has to stay in scope until the write returns.
    return save_history_png(std::span<const std::uint8_t>(png->data(), png->size()), epoch_millis());
}

Status save_png_file(std::string_view path, std::string_view png_base64) {
    // Trimming serves only this blank check. Because the path is otherwise used as given, "
    // /tmp/a.png" with its leading space is not absolute and is refused below.
    if (trim_blank(path).empty()) return fail("errors.export.save_path_is_empty");
    const std::filesystem::path file{std::string(path)};
    if (!file.is_absolute()) return fail("errors.export.save_path_must_be_absolute");
    // Decoding comes before any change on disk, so a bad payload leaves no new folders behind.
    auto bytes = decode_png_file_payload(png_base64);
    if (!bytes.ok()) return Error{bytes.error()};
    auto could_not_save = [&path](const std::string& error) {
        return fail(err_with2("errors.export.couldNotSaveFile", "path", path, "error", error));
    };
    std::error_code error;
    // For /a/b/shot.png this creates /a and /a/b as needed; folders that already exist are no
    // error. The `error_code` overload reports failures here instead of throwing.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return could_not_save(error.message());
    auto written = write_file_atomically(file, bytes.value());
    if (!written.ok()) return could_not_save(written.error());
    return Unit{};
}

void register_export_commands(CommandTable& table, std::shared_ptr<const ServedCaptures> served) {
    // File work runs off the event loop: a large PNG and its fsync must not freeze the windows.
    table.add_worker("save_png_file", save_png_command);
    // The handler shares ownership of the store, keeping it alive as long as the command is
    // registered. With a null store, Base64 payloads still work and capture URLs fail.
    table.add_worker("save_history_screenshot", [served = std::move(served)](const CommandCall& call) {
        return with_text(call, "pngBase64", [&served](const std::string& payload) {
            return path_reply(save_history_payload(payload, served.get()));
        });
    });
    table.add_worker("load_history_screenshot", [](const CommandCall& call) {
        return with_text(call, "path",
                         [](const std::string& path) { return path_reply(load_history_screenshot(path)); });
    });
    table.add_worker("delete_history_screenshot", [](const CommandCall& call) {
        return with_text(call, "path",
                         [](const std::string& path) { return null_reply(delete_history_screenshot(path)); });
    });
    table.add_worker("list_history_screenshots", [](const CommandCall&) -> Result<Json> {
        auto saved = list_history_screenshots();
        if (!saved.ok()) return fail(saved.error());
        // Starting from an explicit array makes an empty history reply with [] rather than null.
        Json list = Json::array();
        for (const auto& file : saved.value()) {
            list.push_back({{"path", file.path},
                            {"createdAt", file.created_ms},
                            {"width", file.width},
                            {"height", file.height},
                            {"bytes", file.bytes}});
        }
        return list;
    });
    table.add_main("get_history_dir_path", [](const CommandCall&) -> Result<Json> {
        auto dir = ensure_history_dir();
        if (!dir.ok()) return fail(dir.error());
        return Json(path_text(dir.value()));
    });
    table.add_async("open_history_folder", open_history_folder_command);
}

}  // namespace quillframe
