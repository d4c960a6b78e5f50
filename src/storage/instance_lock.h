#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

namespace quillframe {

struct LockAcquired {};
struct AlreadyRunning {
    std::uint32_t pid;
};
struct LockError {
    std::string message;
};

using LockOutcome = std::variant<LockAcquired, AlreadyRunning, LockError>;

/// Where the lock lives: $XDG_RUNTIME_DIR/quillframe.instance.lock, or a user-tagged file in the temp dir.
std::filesystem::path instance_lock_path();

/// Takes the process-wide single-instance lock (flock) and writes this process's id into the file.
/// The file is created 0600; a symbolic link, a non-regular file or another user's file in its
/// place is refused with an error, never opened for writing.
LockOutcome try_acquire_instance_lock();

/// Unlocks and closes the held file; deletes it only while it still names this process. Never fails.
void release_instance_lock();

/// Parses a lock file's text: trimmed, one optional leading "+", unsigned 32-bit decimal, non-zero.
std::uint32_t parse_lock_pid(const std::string& text, std::uint32_t fallback);

}  // namespace quillframe
