#include "shell/asset_server.h"

#include "shell/served_captures.h"
#include "util/gobject_ptr.h"

#include <array>
#include <utility>

namespace quillframe {

// 'wasm-unsafe-eval' permits compiling WebAssembly without permitting eval() of script text. The
// OCR worker's policy repeats this one apart from connect-src, so a change to any other directive
// has to be made in both.
const char* const kContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' data: blob:; media-src 'self' data: blob:; "
    "worker-src 'self'; frame-src 'self' blob:; child-src 'self' blob:; object-src 'none'; base-uri 'none'; "
    "form-action 'none'";

// The OCR worker alone may also read the engine's remote language data, the fallback for a
// missing local model; the pages themselves reach no other origin.
const char* const kOcrWorkerContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' data: blob: "
    "https://raw.githubusercontent.com; "
    "media-src 'self' data: blob:; worker-src 'self'; frame-src 'self' blob:; child-src 'self' blob:; object-src "
    "'none'; "
    "base-uri 'none'; form-action 'none'";

namespace {

// Ends in a slash because asset paths are appended without a leading one.
constexpr const char* kResourceRoot = "/org/quillframe/ui/";

// The length is compared first: with a text shorter than the suffix, the subtraction would wrap
// around.
bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

void finish_not_found(WebKitURISchemeRequest* request, const std::string& uri) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No such page: %s", uri.c_str());
    // WebKit does not take over the error, so it is freed here after the call.
    webkit_uri_scheme_request_finish_error(request, error);
    g_clear_error(&error);
}

}  // namespace

bool is_app_uri(std::string_view uri) {
    constexpr std::string_view prefix = "quillframe://app/";
    return uri.substr(0, prefix.size()) == prefix || uri == "quillframe://app";
}

std::string AssetServer::asset_path_for_uri(std::string_view uri) {
    if (!is_app_uri(uri)) return "";
    std::string_view rest = uri.substr(std::string_view("quillframe://app").size());
    auto cut = rest.find_first_of("?#");
    if (cut != std::string_view::npos) rest = rest.substr(0, cut);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    if (rest.empty()) return "index.html";
    // GResource paths are never resolved against "..", but refuse them outright anyway.
    if (rest.find("..") != std::string_view::npos || rest.find('\\') != std::string_view::npos) return "";
    return std::string(rest);
}

const char* AssetServer::mime_type_for(std::string_view path) {
    // The array size must match the entries exactly: a spare one would have an empty suffix, which
    // matches every path, and a null type. Order does not matter, as no suffix here ends with
    // another. Matching is case-sensitive, so logo.PNG gets the generic type.
    static constexpr std::array<std::pair<std::string_view, const char*>, 16> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".wasm", "application/wasm"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".gz", "application/gzip"},
        {".traineddata", "application/octet-stream"},
    }};
    for (const auto& [suffix, type] : kTypes) {
        if (ends_with(path, suffix)) return type;
    }
    return "application/octet-stream";
}

// Only the exact script path gets the wider policy; a neighbour in the same folder gets the
// page's.
const char* AssetServer::content_security_policy_for(std::string_view path) {
    return path == kOcrWorkerScript ? kOcrWorkerContentSecurityPolicy : kContentSecurityPolicy;
}

void AssetServer::install(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, kAppScheme, &AssetServer::on_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Custom schemes are not treated as secure or open to CORS requests by default, so both marks
    // have to be set explicitly.
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

void AssetServer::on_request(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<const AssetServer*>(self)->serve(request);
}

GBytes* AssetServer::capture_bytes(std::string_view path) const {
    // Until serve_captures() has been called, a capture request is simply not found.
    if (captures_ == nullptr) return nullptr;
    std::shared_ptr<const ByteBuffer> png = captures_->find(path);
    if (png == nullptr) return nullptr;
    // The bytes stay alive while WebKit reads them, even if a newer capture replaces them meanwhile.
    auto* owner = new std::shared_ptr<const ByteBuffer>(std::move(png));
    // The bytes are not copied: they point into the buffer, and the heap-held shared_ptr is
    // deleted when the last reference to the GBytes goes.
    return g_bytes_new_with_free_func(
        (*owner)->data(), (*owner)->size(),
        +[](gpointer kept) { delete static_cast<std::shared_ptr<const ByteBuffer>*>(kept); }, owner);
}

void AssetServer::serve(WebKitURISchemeRequest* request) const {
    const std::string uri = webkit_uri_scheme_request_get_uri(request);
    const std::string path = asset_path_for_uri(uri);
    if (path.empty()) {
        finish_not_found(request, uri);
        return;
    }
    const std::string resource_path = kResourceRoot + path;
    // The capture folder is tested first, so an embedded asset under that folder could never be
    // reached. The lookup's error is not collected because a null result is reported as not found
    // either way.
    GBytes* bytes = path.starts_with(kServedCaptureFolder)
                        ? capture_bytes(path)
                        : g_resource_lookup_data(assets_, resource_path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (bytes == nullptr) {
        finish_not_found(request, uri);
        return;
    }
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    // Read before our reference is dropped; the stream keeps its own for as long as WebKit reads.
    const auto size = static_cast<gint64>(g_bytes_get_size(bytes));
    g_bytes_unref(bytes);

    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
    const char* mime = mime_type_for(path);
    webkit_uri_scheme_response_set_content_type(response.get(), mime);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", mime);
    soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy_for(path));
    // With sniffing off, the declared type is binding: a script whose suffix is missing from
    // kTypes would not run.
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    // Nothing is cached, so a later request for the same address reaches serve() again and gets
    // the current bytes.
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace quillframe
