#include "storage/history_files.h"

#include "imaging/png_payload.h"
#include "storage/atomic_file.h"
#include "storage/user_dirs.h"
#include "util/base64.h"
#include "util/gobject_ptr.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace quillframe {

namespace {

constexpr int kMaxNameAttempts = 1000;

Error system_text(int code) {
    return fail(std::generic_category().message(code));
}

Error outside_history(std::string_view path) {
    return fail("Refusing a path outside the screenshot history folder: " + std::string(path));
}

Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return system_text(errno);
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return system_text(error);
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    return bytes;
}

std::filesystem::path history_file_name(std::int64_t now_ms, int attempt) {
    std::string name = "screenshot-" + std::to_string(now_ms);
    if (attempt > 0) name += "-" + std::to_string(attempt);
    return name + ".png";
}

bool is_blank_text(std::string_view text) {
    return trim_blank(text).empty();
}

}  // namespace

std::string path_text(const std::filesystem::path& path) {
    const std::string& raw = path.native();
    GCharPtr valid(g_utf8_make_valid(raw.data(), static_cast<gssize>(raw.size())));
    return valid.get();
}

std::filesystem::path history_dir() {
    return pictures_dir() / "Quillframe";
}

Result<std::filesystem::path> ensure_history_dir() {
    const std::filesystem::path dir = history_dir();
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) return fail(error.message());
    if (!std::filesystem::is_directory(dir, error)) return fail("Not a directory: " + path_text(dir));
    return dir;
}

Result<std::filesystem::path> resolve_history_file(std::string_view path) {
    const std::filesystem::path requested{std::string(path)};
    if (!requested.is_absolute()) return outside_history(path);
    std::error_code error;
    const std::filesystem::path dir = std::filesystem::weakly_canonical(history_dir(), error);
    if (error) return fail(error.message());
    const std::filesystem::path target = std::filesystem::weakly_canonical(requested, error);
    if (error) return fail(error.message());
    const std::filesystem::path relative = target.lexically_relative(dir);
    if (relative.empty() || !relative.is_relative()) return outside_history(path);
    const std::string first = relative.begin()->string();
    if (first.empty() || first == "." || first == "..") return outside_history(path);
    return target;
}

Result<std::string> save_history_screenshot(std::string_view png_base64, std::int64_t now_ms) {
    auto bytes = decode_png_payload(png_base64);
    if (!bytes.ok()) return Error{bytes.error()};
    auto dir = ensure_history_dir();
    if (!dir.ok()) return Error{dir.error()};
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const std::filesystem::path file = dir.value() / history_file_name(now_ms, attempt);
        auto written = write_new_file_atomically(file, bytes.value());
        if (!written.ok()) return Error{written.error()};
        if (written.value()) return path_text(file);
    }
    return fail("No free file name for the screenshot in " + path_text(dir.value()));
}

Result<std::string> load_history_screenshot(std::string_view path) {
    if (is_blank_text(path)) return fail("errors.export.history_screenshot_path_is_empty");
    auto file = resolve_history_file(path);
    if (!file.ok()) return Error{file.error()};
    auto bytes = read_whole_file(file.value());
    if (!bytes.ok()) return Error{bytes.error()};
    return base64_encode(bytes.value());
}

Status delete_history_screenshot(std::string_view path) {
    if (is_blank_text(path)) return fail("errors.export.history_screenshot_path_is_empty");
    auto file = resolve_history_file(path);
    if (!file.ok()) return Error{file.error()};
    if (::unlink(file.value().c_str()) != 0 && errno != ENOENT) return system_text(errno);
    return Unit{};
}

}  // namespace quillframe
