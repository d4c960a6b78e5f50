/*
 * Keeps one PNG in memory and hands it out by URL. publish stores the bytes under a fresh random
 * name, and find compares a requested path with that name, so the URL of a replaced capture finds
 * nothing. The mutex covers the path and buffer together, while shared ownership lets a reader
 * finish with bytes that have since been replaced.
 */
#include "shell/served_captures.h"

#include "shell/asset_server.h"

#include <glib.h>

#include <utility>

namespace quillframe {

namespace {

std::string served_url_prefix() {
    return std::string(kAppOrigin) + "/" + std::string(kServedCaptureFolder);
}

/// The asset path of `path_or_url`: a URL of the app's origin loses its origin and query.
std::string_view asset_path_of(std::string_view path_or_url) {
    const std::string_view origin = kAppOrigin;
    if (path_or_url.substr(0, origin.size()) == origin) {
        path_or_url.remove_prefix(origin.size());
        if (!path_or_url.empty() && path_or_url.front() == '/') path_or_url.remove_prefix(1);
    }
    const auto cut = path_or_url.find_first_of("?#");
    return cut == std::string_view::npos ? path_or_url : path_or_url.substr(0, cut);
}

}  // namespace

std::string ServedCaptures::publish(ByteBuffer png) {
    gchar* name = g_uuid_string_random();
    std::string path = std::string(kServedCaptureFolder) + name + ".png";
    g_free(name);
    auto kept = std::make_shared<const ByteBuffer>(std::move(png));
    // Declared outside the locked block, so a large old buffer is freed after the mutex is let go.
    std::shared_ptr<const ByteBuffer> released;
    {
        std::lock_guard guard(mutex_);
        released = std::exchange(png_, std::move(kept));
        path_ = path;
    }
    return std::string(kAppOrigin) + "/" + path;
}

std::shared_ptr<const ByteBuffer> ServedCaptures::find(std::string_view path_or_url) const {
    const std::string_view path = asset_path_of(path_or_url);
    std::lock_guard guard(mutex_);
    // Release empties both members, so the null test keeps an empty path from matching the empty
    // `path_`.
    if (png_ == nullptr || path != path_) return nullptr;
    return png_;
}

void ServedCaptures::release() {
    // Must stay above the guard: locals are destroyed in reverse order, so the mutex is unlocked
    // before the bytes are freed.
    std::shared_ptr<const ByteBuffer> released;
    std::lock_guard guard(mutex_);
    released = std::move(png_);
    path_.clear();
}

bool is_served_capture_url(std::string_view text) {
    const std::string prefix = served_url_prefix();
    // The strict size test demands something after "captures/"; the bare folder URL is not a
    // capture.
    return text.size() > prefix.size() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace quillframe
