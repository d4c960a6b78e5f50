/*
 * Gives a screenshot tool a private place to write to and cleans it up afterwards. Creation makes
 * the directory but not the file, so the path names nothing until the tool writes there. The
 * object owns the directory; a move passes that ownership on.
 */
#include "capture/temp_png.h"

#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <utility>

namespace quillframe {

namespace {

std::string nanoseconds_since_epoch() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    return std::to_string(nanos < 0 ? 0 : nanos);
}

}  // namespace

Result<TempPng> TempPng::create(const std::string& prefix) {
    // mkdtemp replaces the six X characters in place, so the string must be writable and holds the
    // real path afterwards.
    std::string pattern = (std::filesystem::path(g_get_tmp_dir()) / "quillframe-capture-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return fail("Could not create a private temporary directory");
    std::filesystem::path dir(pattern);
    return TempPng(dir, dir / (prefix + "-" + nanoseconds_since_epoch() + ".png"));
}

TempPng::TempPng(std::filesystem::path dir, std::filesystem::path path)
    : dir_(std::move(dir)), path_(std::move(path)) {}

TempPng::TempPng(TempPng&& other) noexcept : dir_(std::move(other.dir_)), path_(std::move(other.path_)) {
    // An empty dir_ means "owns nothing". A moved-from path isn't guaranteed to be empty, and
    // without the clearing this destructor could delete the directory of the new owner.
    other.dir_.clear();
    other.path_.clear();
}

TempPng::~TempPng() {
    if (dir_.empty()) return;
    // Whatever the tool left there (the image, or a partial file) goes with the directory.
    std::error_code ignored;
    // The error-code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ignored);
}

Result<TempPng> unique_temp_png(const std::string& prefix) {
    return TempPng::create(prefix);
}

}  // namespace quillframe
