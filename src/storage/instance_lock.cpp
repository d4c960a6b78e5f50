/*
 * Keeps the program to one running instance by holding an exclusive flock on a file that also
 * records the holder's process id. Acquiring opens and vets the file, takes the lock without
 * waiting, writes the id, and parks the descriptor and path in two mutex-guarded globals; a caller
 * that loses the lock reads the id instead. The descriptor has to stay open for as long as the
 * lock is wanted, since closing it gives the lock up. Releasing takes both back and removes the
 * file if it still names this process.
 */
#include "storage/instance_lock.h"

#include "util/env.h"
#include "util/errno_text.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

namespace quillframe {

namespace {

std::mutex HELD_LOCK_FILE_MUTEX;
int HELD_LOCK_FILE = -1;  // descriptor carrying the flock, -1 when not held
std::mutex HELD_LOCK_PATH_MUTEX;
std::optional<std::filesystem::path> HELD_LOCK_PATH;

std::uint32_t own_pid() {
    return static_cast<std::uint32_t>(::getpid());
}

std::string user_tag() {
    if (auto user = env_utf8("USER")) return *user;
    if (auto user = env_utf8("USERNAME")) return *user;
    return "uid" + std::to_string(::getuid());
}

// Rewinds first, so the whole file is returned wherever the offset stood. An empty file gives an
// empty string, while a failed seek or read gives nullopt.
std::optional<std::string> read_descriptor(int fd) {
    if (::lseek(fd, 0, SEEK_SET) < 0) return std::nullopt;
    std::string text;
    char buffer[256];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

/// The file's text, read without following a link planted at `path`.
std::optional<std::string> read_text(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto text = read_descriptor(fd);
    ::close(fd);
    return text;
}

// Accepts the whole trimmed text or nothing: " +42\n" gives 42, while "-1", "12 34" and blank text
// give nullopt, as does "4294967296", which overflows 32 bits.
std::optional<std::uint32_t> parse_unsigned(const std::string& raw) {
    const char* spaces = " \t\n\r\f\v";
    auto first = raw.find_first_not_of(spaces);
    if (first == std::string::npos) return std::nullopt;
    auto last = raw.find_last_not_of(spaces);
    std::string_view digits(raw.data() + first, last - first + 1);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// The code is passed by value, so errno is read before close can overwrite it.
LockOutcome fail_and_close(int fd, int error_code) {
    ::close(fd);
    return LockError{errno_text(error_code)};
}

// A write may take fewer bytes than asked, so done advances by what was accepted and the loop
// sends the rest; an interrupted call is repeated.
bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/// Opens the lock file without following a symbolic link in its place, creating it 0600. A lock
/// in a shared folder (the temporary directory) has a name anyone can guess, so anything there
/// that is not a regular file owned by this user is refused rather than opened for writing.
std::variant<int, LockError> open_lock_file(const std::filesystem::path& path) {
    // The checks below run on the open descriptor, so they describe the very file that will be
    // locked even if the name is changed meanwhile. O_CLOEXEC keeps an exec'd child from
    // inheriting the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == ELOOP) return LockError{"refusing " + path.string() + ": it is a symbolic link"};
        return LockError{errno_text(errno)};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return LockError{errno_text(error)};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return LockError{"refusing " + path.string() + ": it is not a regular file"};
    }
    if (info.st_uid != ::geteuid()) {
        ::close(fd);
        return LockError{"refusing " + path.string() + ": it belongs to another user"};
    }
    return fd;
}

// Takes ownership of fd; a descriptor held from before is closed so that it does not leak.
void store_held(int fd, const std::filesystem::path& path) {
    {
        std::lock_guard guard(HELD_LOCK_FILE_MUTEX);
        if (HELD_LOCK_FILE >= 0) ::close(HELD_LOCK_FILE);
        HELD_LOCK_FILE = fd;
    }
    std::lock_guard guard(HELD_LOCK_PATH_MUTEX);
    HELD_LOCK_PATH = path;
}

}  // namespace

std::uint32_t parse_lock_pid(const std::string& text, std::uint32_t fallback) {
    auto pid = parse_unsigned(text);
    return pid.has_value() && *pid != 0 ? *pid : fallback;
}

std::filesystem::path instance_lock_path() {
    auto runtime = env_utf8("XDG_RUNTIME_DIR");
    if (runtime.has_value() && !runtime->empty()) {
        return std::filesystem::path(*runtime) / "quillframe.instance.lock";
    }
    std::error_code ignored;
    auto temp = std::filesystem::temp_directory_path(ignored);
    if (ignored) temp = "/tmp";
    return temp / ("quillframe-" + user_tag() + "-instance.lock");
}

LockOutcome try_acquire_instance_lock() {
    const auto path = instance_lock_path();
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);

    auto opened = open_lock_file(path);
    if (const auto* error = std::get_if<LockError>(&opened)) return *error;
    const int fd = std::get<int>(opened);

    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // An unreadable, empty or malformed file, as when the holder has truncated it but not yet
        // written, makes the reported id this process's own.
        auto text = read_descriptor(fd);
        ::close(fd);
        return AlreadyRunning{text.has_value() ? parse_lock_pid(*text, own_pid()) : own_pid()};
    }

    // Truncation waits until the lock is won; doing it at open would erase the running holder's
    // id, which the branch above reports. It also leaves no old digits behind a shorter new id.
    if (::ftruncate(fd, 0) != 0) return fail_and_close(fd, errno);
    if (::lseek(fd, 0, SEEK_SET) < 0) return fail_and_close(fd, errno);
    if (!write_all(fd, std::to_string(own_pid()) + "\n")) return fail_and_close(fd, errno);
    if (::fsync(fd) != 0) return fail_and_close(fd, errno);

    store_held(fd, path);
    return LockAcquired{};
}

void release_instance_lock() {
    // try_lock: a slot whose mutex is held by a thread that crashed is skipped, never waited on.
    if (HELD_LOCK_FILE_MUTEX.try_lock()) {
        std::lock_guard guard(HELD_LOCK_FILE_MUTEX, std::adopt_lock);
        if (HELD_LOCK_FILE >= 0) {
            ::flock(HELD_LOCK_FILE, LOCK_UN);
            ::close(HELD_LOCK_FILE);
            HELD_LOCK_FILE = -1;
        }
    }
    std::optional<std::filesystem::path> path;
    if (HELD_LOCK_PATH_MUTEX.try_lock()) {
        std::lock_guard guard(HELD_LOCK_PATH_MUTEX, std::adopt_lock);
        // Emptying the slot makes a second release return early without touching the file.
        path = std::exchange(HELD_LOCK_PATH, std::nullopt);
    }
    if (!path.has_value()) return;
    auto text = read_text(*path);
    if (!text.has_value()) return;
    auto pid = parse_unsigned(*text);
    // After the unlock another process may have locked the file and written its own id; the
    // mismatch then leaves its file in place.
    if (pid.has_value() && *pid == own_pid()) {
        std::error_code ignored;
        std::filesystem::remove(*path, ignored);
    }
}

}  // namespace quillframe
