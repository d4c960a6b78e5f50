/*
 * Chooses the name an uploaded image gets on the server and builds its public address.
 */
#include "upload/remote_file_name.h"

#include "upload/config_fields.h"

#include <chrono>

namespace quillframe {

Result<std::string> sanitize_remote_filename(std::string_view name) {
    std::string clean = trimmed(name);
    // The test for ".." covers the whole name, so "a..b.png" is refused too. A blank name passes
    // and comes back empty; resolve_filename filters that case out beforehand.
    if (clean.find('/') != std::string::npos || clean.find('\\') != std::string::npos ||
        clean.find("..") != std::string::npos) {
        return fail("errors.filename_must_not_contain_path_separators");
    }
    return clean;
}

Result<std::string> resolve_filename(const std::optional<std::string>& name, std::int64_t now_millis) {
    // A name of spaces counts as not given.
    if (name.has_value() && !trimmed(*name).empty()) return sanitize_remote_filename(*name);
    return "quillframe-" + std::to_string(now_millis) + ".png";
}

std::string build_public_url(std::string_view public_base_url, std::string_view name) {
    std::string base = trimmed(public_base_url);
    while (!base.empty() && base.back() == '/') base.pop_back();
    // A base ending in "//" still yields a single "/" before the name.
    return base + "/" + std::string(name);
}

std::int64_t epoch_millis_now() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace quillframe
