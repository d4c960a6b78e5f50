/*
 * Reads whole files into memory under a byte limit, judging each by its open descriptor and not by
 * its path, so the file checked is the file read. The record reader builds on the raw reader with
 * a fixed limit and turns failure into nullopt, logging it only when something exists at the path.
 */
#include "storage/stored_file.h"

#include "util/errno_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace quillframe {

namespace {

/// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        // Keeps the early returns of the reader below from leaking; a failed open holds -1 and
        // closes nothing.
        if (fd_ >= 0) ::close(fd_);
    }
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

Result<std::vector<std::uint8_t>> read_stored_file(const std::filesystem::path& path, std::size_t max_bytes,
                                                   LinkPolicy links) {
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == LinkPolicy::Refuse) flags |= O_NOFOLLOW;
    const Descriptor fd(::open(path.c_str(), flags));
    if (fd.get() < 0) {
        if (errno == ELOOP && links == LinkPolicy::Refuse) return fail("Not a regular file: " + path.string());
        return errno_failure(errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return errno_failure(errno);
    if (!S_ISREG(info.st_mode)) return fail("Not a regular file: " + path.string());
    if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
        return fail("The file is larger than " + std::to_string(max_bytes) + " bytes: " + path.string());
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno_failure(errno);
        }
        // The size seen above can be outdated if the file grows while being read, so the limit is
        // enforced again before each append. A file of exactly max_bytes passes both checks.
        if (bytes.size() + static_cast<std::size_t>(got) > max_bytes) {
            return fail("The file is larger than " + std::to_string(max_bytes) + " bytes: " + path.string());
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

std::optional<std::string> read_stored_record(const std::filesystem::path& path) {
    auto bytes = read_stored_file(path, kSmallRecordLimit);
    if (bytes.ok()) return std::string(bytes.value().begin(), bytes.value().end());
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link counts as present and is
    // reported, while a plainly missing file stays silent.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        std::fprintf(stderr, "quillframe: could not read %s: %s\n", path.c_str(), bytes.error().c_str());
    }
    return std::nullopt;
}

}  // namespace quillframe
