/*
 * Saves, lists, loads and deletes PNG screenshots in a Quillframe folder below the pictures
 * directory. The file name holds the creation time in milliseconds, which the listing reads back
 * and sorts by. Saving claims a free name through the no-replace atomic write. Loading and
 * deleting take a path from the caller and first pass it through the same resolver, which refuses
 * paths that belong to neither the current folder nor an earlier one.
 */
#include "storage/history_files.h"

#include "i18n_error.h"
#include "imaging/image_header.h"
#include "imaging/png_payload.h"
#include "storage/atomic_file.h"
#include "storage/stored_file.h"
#include "storage/user_dirs.h"
#include "util/base64.h"
#include "util/errno_text.h"
#include "util/gobject_ptr.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <optional>
#include <system_error>
#include <vector>

namespace quillframe {

namespace {

// Bounds the names tried for one millisecond: the plain one and the endings -1 to -999.
constexpr int kMaxNameAttempts = 1000;

/// Far above any PNG a capture or an import produces; a larger file is not read into memory.
constexpr std::size_t kHistoryImageLimit = std::size_t{1} << 30U;

Error outside_history(std::string_view path) {
    return fail("Refusing a path outside the screenshot history folder: " + std::string(path));
}

// Time 1700000000000 gives screenshot-1700000000000.png at attempt 0 and
// screenshot-1700000000000-2.png at attempt 2. is_history_file_name must accept every name formed
// here, or saved files would be absent from the list.
std::filesystem::path history_file_name(std::int64_t now_ms, int attempt) {
    std::string name = "screenshot-" + std::to_string(now_ms);
    if (attempt > 0) name += "-" + std::to_string(attempt);
    return name + ".png";
}

bool is_blank_text(std::string_view text) {
    return trim_blank(text).empty();
}

}  // namespace

// Linux file names may hold any bytes. Invalid UTF-8 is replaced here, so the result can go into
// messages and results; a valid path comes back unchanged.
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
    // A relative folder would depend on the working directory, and resolve_history_file refuses
    // relative paths anyway.
    if (!dir.is_absolute()) return fail("The screenshot history folder is not an absolute path: " + path_text(dir));
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) return fail(error.message());
    if (!std::filesystem::is_directory(dir, error)) return fail("Not a directory: " + path_text(dir));
    return dir;
}

bool is_history_file_name(std::string_view name) {
    constexpr std::string_view prefix = "screenshot-";
    constexpr std::string_view suffix = ".png";
    // Prefix and suffix take 15 characters, so the shortest valid name has 16. The check also
    // keeps the length subtraction below from wrapping around.
    if (name.size() <= prefix.size() + suffix.size()) return false;
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
    std::string_view stamp = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    auto all_digits = [](std::string_view digits) {
        return !digits.empty() &&
               std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Only the first dash splits the stamp, so a second one fails the digit test: 5 and 5-2 pass,
    // while 5- and 5-2-1 do not.
    const auto dash = stamp.find('-');
    if (dash == std::string_view::npos) return all_digits(stamp);
    return all_digits(stamp.substr(0, dash)) && all_digits(stamp.substr(dash + 1));
}

namespace {

/// The path of a file inside the current history folder, with links and ".." resolved; empty
/// when the path leads anywhere else.
Result<std::filesystem::path> inside_current_history(const std::filesystem::path& requested) {
    std::error_code error;
    // Both paths are resolved the same way, so a link in the Pictures path does not make them
    // differ. weakly_canonical also accepts a missing tail, which lets a file that is already gone
    // still be resolved.
    const std::filesystem::path dir = std::filesystem::weakly_canonical(history_dir(), error);
    if (error) return fail(error.message());
    const std::filesystem::path target = std::filesystem::weakly_canonical(requested, error);
    if (error) return fail(error.message());
    const std::filesystem::path relative = target.lexically_relative(dir);
    // Steps leading out of the folder come first in a relative path, so checking the first part is
    // enough. With the folder /p/Quillframe, /p/a.png becomes ../a.png and is refused, and the
    // folder itself becomes "." and is refused too. An empty path means "elsewhere" and is not an
    // error; the caller then tries its second rule.
    if (relative.empty() || !relative.is_relative()) return std::filesystem::path{};
    const std::string first = relative.begin()->string();
    if (first.empty() || first == "." || first == "..") return std::filesystem::path{};
    return target;
}

/// A file the history index recorded in an earlier history folder (the Pictures folder has
/// moved since): "Quillframe/screenshot-<ms>[-<n>].png" under an absolute path without "." or
/// ".." steps, and, when it exists, a regular file rather than a symbolic link.
bool is_recorded_history_file(const std::filesystem::path& requested) {
    if (requested != requested.lexically_normal()) return false;
    if (!is_history_file_name(requested.filename().string())) return false;
    if (requested.parent_path().filename() != "Quillframe") return false;
    struct stat info {};
    // A missing file still counts as recorded, so deleting an entry whose file has gone can
    // succeed. Any other lstat error refuses the path.
    if (::lstat(requested.c_str(), &info) != 0) return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

}  // namespace

Result<std::filesystem::path> resolve_history_file(std::string_view path) {
    const std::filesystem::path requested{std::string(path)};
    if (!requested.is_absolute()) return outside_history(path);
    auto inside = inside_current_history(requested);
    // A failure to resolve ends the lookup here; only a clear "elsewhere" goes on to the rule for
    // earlier folders. After a move from /old to /new, /old/Quillframe/screenshot-5.png is
    // accepted by that rule.
    if (!inside.ok()) return Error{inside.error()};
    if (!inside.value().empty()) return inside.value();
    if (is_recorded_history_file(requested)) return requested;
    return outside_history(path);
}

Result<std::string> save_history_screenshot(std::string_view png_base64, std::int64_t now_ms) {
    auto bytes = decode_png_file_payload(png_base64);
    if (!bytes.ok()) return Error{bytes.error()};
    return save_history_png(bytes.value(), now_ms);
}

Result<std::string> save_history_png(std::span<const std::uint8_t> png, std::int64_t now_ms) {
    auto could_not_save = [](const std::string& error) {
        return fail(err_with("errors.export.couldNotSaveScreenshot", "error", error));
    };
    auto dir = ensure_history_dir();
    if (!dir.ok()) return could_not_save(dir.error());
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const std::filesystem::path file = dir.value() / history_file_name(now_ms, attempt);
        // False means the name is taken, and the next ending is tried. Creating and claiming the
        // name is one step, so two saves in the same millisecond cannot overwrite each other. A
        // real error ends the loop at once, since another name would not help.
        auto written = write_new_file_atomically(file, png);
        if (!written.ok()) return could_not_save(written.error());
        if (written.value()) return path_text(file);
    }
    return could_not_save("No free file name in " + path_text(dir.value()));
}

Result<std::string> load_history_screenshot(std::string_view path) {
    if (is_blank_text(path)) return fail("errors.export.history_screenshot_path_is_empty");
    auto file = resolve_history_file(path);
    if (!file.ok()) return Error{file.error()};
    auto bytes = read_stored_file(file.value(), kHistoryImageLimit, LinkPolicy::Refuse);
    if (!bytes.ok()) return Error{bytes.error()};
    return base64_encode(bytes.value());
}

namespace {

/// The header of the history image at `path`, read without blocking and without following a link.
std::optional<SavedScreenshot> saved_screenshot_at(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer; the regular-file
    // test below then drops it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    // A PNG's width and height lie within its first 24 bytes, so a short read spares loading whole
    // images for the list.
    std::array<std::uint8_t, 64> head{};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // A failed check becomes -1 and not an early return, so the descriptor is closed on one shared
    // path.
    const ssize_t read = regular ? ::read(fd, head.data(), head.size()) : -1;
    ::close(fd);
    if (read <= 0) return std::nullopt;
    auto header = admit_image(std::span<const std::uint8_t>(head.data(), static_cast<std::size_t>(read)));
    if (!header.ok() || header.value().format != ImageFormat::Png) return std::nullopt;

    const std::string name = path.filename().string();
    // Relies on the caller having checked the name: substr throws when a name is shorter than the
    // prefix.
    const std::string_view digits = std::string_view(name).substr(std::string_view("screenshot-").size());
    std::int64_t created_ms = 0;
    // Parsing stops at the first non-digit, so 5-2.png gives 5. Digits too large for 64 bits, or a
    // zero, fall back to the file's modification time.
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), created_ms);
    if (parsed.ec != std::errc{} || created_ms <= 0) {
        created_ms = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
    }
    return SavedScreenshot{path_text(path), created_ms, header.value().width, header.value().height,
                           static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace

Result<std::vector<SavedScreenshot>> list_history_screenshots() {
    const std::filesystem::path dir = history_dir();
    std::vector<SavedScreenshot> found;
    std::error_code error;
    std::filesystem::directory_iterator entries(dir, error);
    // The folder is first created by a save, so its absence means an empty history.
    if (error == std::errc::no_such_file_or_directory) return found;
    if (error) return fail(err_with("errors.history_folder_unreadable", "error", error.message()));
    for (const auto& entry : entries) {
        if (!is_history_file_name(entry.path().filename().string())) continue;
        // A file that cannot be opened or has no PNG header is left out, so one bad file does not
        // fail the list.
        if (auto saved = saved_screenshot_at(entry.path())) found.push_back(std::move(*saved));
    }
    // Newest first. The path breaks ties, because directory order is unspecified and equal times
    // would otherwise come out in varying order.
    std::sort(found.begin(), found.end(), [](const SavedScreenshot& a, const SavedScreenshot& b) {
        return a.created_ms != b.created_ms ? a.created_ms > b.created_ms : a.path > b.path;
    });
    return found;
}

Status delete_history_screenshot(std::string_view path) {
    if (is_blank_text(path)) return fail("errors.export.history_screenshot_path_is_empty");
    auto file = resolve_history_file(path);
    if (!file.ok()) return Error{file.error()};
    // A file that is already gone counts as deleted, so repeating the call succeeds.
    if (::unlink(file.value().c_str()) != 0 && errno != ENOENT) return errno_failure(errno);
    return Unit{};
}

}  // namespace quillframe
