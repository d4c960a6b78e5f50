#include "storage/atomic_file.h"

#include "util/errno_text.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2, RENAME_NOREPLACE
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quillframe {

namespace {

enum class Publish { Replace, NoReplace };

/// The process umask, read without changing it (umask(2) would race with other threads).
mode_t current_umask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    return 022;
}

int write_all_at(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

/// Hands the new file to the replaced file's owner and group where this process may (root, or
/// a group it belongs to); otherwise the new file stays this user's.
void keep_owner(int fd, const struct stat& replaced) {
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) == 0) return;
    (void)::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
}

/// The existing regular file at `path`, if there is one.
std::optional<struct stat> existing_regular_file(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return info;
}

Result<std::vector<std::uint8_t>> read_from_start(int fd) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got == 0) return bytes;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno_failure(errno);
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
        offset += got;
    }
}

int overwrite(int fd, std::span<const std::uint8_t> bytes) {
    if (const int error = write_all_at(fd, bytes, 0); error != 0) return error;
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return errno;
    return ::fsync(fd) == 0 ? 0 : errno;
}

/// A file with several hard links keeps its inode, so every name sees the new contents (a
/// rename would split the names apart): its contents are rewritten in place. That cannot be
/// atomic; when the rewrite fails part-way the old contents are written back.
Status rewrite_in_place(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno_failure(errno);
    auto previous = read_from_start(fd);
    if (!previous.ok()) {
        ::close(fd);
        return Error{previous.error()};
    }
    const int error = overwrite(fd, bytes);
    if (error != 0) (void)overwrite(fd, previous.value());
    const int closed = ::close(fd) == 0 ? 0 : errno;
    if (error != 0) return errno_failure(error);
    if (closed != 0) return errno_failure(closed);
    return Unit{};
}

/// Owns the temporary file until it is published; removes it on every other way out.
class TempFile {
public:
    explicit TempFile(const std::filesystem::path& target) {
        name_ = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
        if (fd_ < 0) error_ = errno;
        created_ = fd_ >= 0;
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (created_ && !published_) ::unlink(name_.c_str());
    }

    [[nodiscard]] int open_error() const { return error_; }

    /// Writes everything, gives the file the owner and mode of the file it replaces (or the mode
    /// a newly created file would get), and flushes to disk.
    int fill(std::span<const std::uint8_t> bytes, const std::optional<struct stat>& replaced) {
        if (const int error = write_all_at(fd_, bytes, 0); error != 0) return error;
        if (replaced.has_value()) {
            keep_owner(fd_, *replaced);
            if (::fchmod(fd_, replaced->st_mode & 07777) != 0) return errno;
        } else if (::fchmod(fd_, 0666 & ~current_umask()) != 0) {
            return errno;
        }
        if (::fsync(fd_) != 0) return errno;
        const int closed = ::close(fd_);
        fd_ = -1;
        return closed == 0 ? 0 : errno;
    }

    int publish(const std::filesystem::path& target, Publish mode) {
        const unsigned flags = mode == Publish::NoReplace ? RENAME_NOREPLACE : 0;
        if (::renameat2(AT_FDCWD, name_.c_str(), AT_FDCWD, target.c_str(), flags) != 0) return errno;
        published_ = true;
        return 0;
    }

private:
    std::string name_;
    int fd_ = -1;
    int error_ = 0;
    bool created_ = false;
    bool published_ = false;
};

/// Makes the rename itself durable; a failure here does not undo a complete file.
void sync_directory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

std::filesystem::path write_target(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) return path;
    auto resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved;
}

Result<bool> write_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, Publish mode) {
    const std::filesystem::path target = write_target(path);
    std::optional<struct stat> replaced;
    if (mode == Publish::Replace) replaced = existing_regular_file(target);
    if (replaced.has_value() && replaced->st_nlink > 1) {
        auto rewritten = rewrite_in_place(target, bytes);
        if (!rewritten.ok()) return Error{rewritten.error()};
        return true;
    }
    TempFile temp(target);
    if (temp.open_error() != 0) return errno_failure(temp.open_error());
    if (const int error = temp.fill(bytes, replaced); error != 0) return errno_failure(error);
    if (const int error = temp.publish(target, mode); error != 0) {
        if (error == EEXIST && mode == Publish::NoReplace) return false;
        return errno_failure(error);
    }
    sync_directory(target.parent_path());
    return true;
}

bool is_unique_ending(std::string_view ending) {
    constexpr std::size_t kUniqueLength = 6;  // the "XXXXXX" of mkostemp
    if (ending.size() != kUniqueLength) return false;
    for (const char c : ending) {
        const bool letter_or_digit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter_or_digit) return false;
    }
    return true;
}

}  // namespace

std::string_view atomic_write_target_name(std::string_view name_of_temporary) {
    constexpr std::size_t kEndingLength = 7;  // "." and six letters or digits
    if (name_of_temporary.size() <= 1 + kEndingLength || name_of_temporary.front() != '.') return {};
    const std::size_t dot = name_of_temporary.size() - kEndingLength;
    if (name_of_temporary[dot] != '.' || !is_unique_ending(name_of_temporary.substr(dot + 1))) return {};
    return name_of_temporary.substr(1, dot - 1);
}

int remove_leftover_temporaries(const std::filesystem::path& dir,
                                const std::function<bool(std::string_view)>& is_ours) {
    if (!dir.is_absolute()) return 0;
    std::error_code error;
    std::filesystem::directory_iterator entries(dir, error);
    if (error) return 0;
    int removed = 0;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        const std::string_view target = atomic_write_target_name(name);
        if (target.empty() || !is_ours(target)) continue;
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
    return removed;
}

Status write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    auto written = write_atomically(path, bytes, Publish::Replace);
    if (!written.ok()) return Error{written.error()};
    return Unit{};
}

Result<bool> write_new_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    return write_atomically(path, bytes, Publish::NoReplace);
}

}  // namespace quillframe
