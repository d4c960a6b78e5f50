/*
 * Decides what happens to a URI the web view meets and passes the openable ones to the desktop
 * through GIO. classify_link is the gate: open_in_browser launches nothing that it does not call
 * External. Folders skip that gate and are checked on disk instead. Both routes end in launch,
 * which does not wait, so a success Status means the request was made, not that a program opened.
 */
#include "shell/opener.h"

#include "shell/asset_server.h"
#include "shell/command_table.h"
#include "util/glib_error.h"
#include "util/gobject_ptr.h"

#include <gio/gio.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace quillframe {

namespace {

bool starts_with_ci(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (g_ascii_tolower(text[i]) != prefix[i]) return false;
    }
    return true;
}

// By now the command has already replied, so a failed launch can be reported on stderr but not to
// the page.
void on_launched(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
        std::fprintf(stderr, "quillframe: could not open a link: %s\n", take_error_message(error).c_str());
    }
}

void launch(const std::string& uri) {
    g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, on_launched, nullptr);
}

}  // namespace

LinkKind classify_link(std::string_view uri) {
    if (is_app_uri(uri)) return LinkKind::AppPage;
    // The slashes are part of the test: "http:x" and "mailto:x" both fall through to Refused.
    if (starts_with_ci(uri, "https://") || starts_with_ci(uri, "http://")) return LinkKind::External;
    if (starts_with_ci(uri, "about:blank") || starts_with_ci(uri, "about:srcdoc")) return LinkKind::Inert;
    return LinkKind::Refused;
}

Status open_in_browser(std::string_view uri) {
    if (classify_link(uri) != LinkKind::External) {
        return fail("Only http and https links can be opened in the browser");
    }
    launch(std::string(uri));
    return Unit{};
}

Status open_folder(std::string_view path) {
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing, so a missing
    // path, a plain file and an unreadable parent all get the same refusal.
    if (path.empty() || !std::filesystem::is_directory(std::filesystem::path(path), error)) {
        return fail("Folder does not exist: " + std::string(path));
    }
    GObjectPtr<GFile> file(g_file_new_for_path(std::string(path).c_str()));
    GCharPtr uri(g_file_get_uri(file.get()));
    launch(uri.get());
    return Unit{};
}

void register_opener_services(CommandTable& table) {
    table.add_main("plugin:opener|open_url", [](const CommandCall& call) -> Result<Json> {
        auto url = call.arg<std::string>("url");
        if (!url.ok()) return fail(url.error());
        auto opened = open_in_browser(url.value());
        if (!opened.ok()) return fail(opened.error());
        return Json(nullptr);
    });
    table.add_main("plugin:opener|open_path", [](const CommandCall& call) -> Result<Json> {
        auto path = call.arg<std::string>("path");
        if (!path.ok()) return fail(path.error());
        auto opened = open_folder(path.value());
        if (!opened.ok()) return fail(opened.error());
        return Json(nullptr);
    });
}

}  // namespace quillframe
