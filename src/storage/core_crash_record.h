#pragma once

#include "util/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillframe {

/// What a crash of the core left for the next start to report.
struct CoreCrashRecord {
    std::string reason;                 ///< a signal name ("SIGSEGV") or "terminate"
    std::optional<std::string> detail;  ///< the uncaught exception's or stop message's text
    std::int64_t occurred_at_ms = 0;

    friend bool operator==(const CoreCrashRecord&, const CoreCrashRecord&) = default;
};

/// The record's file in the app data directory.
std::filesystem::path core_crash_record_path(const std::filesystem::path& app_data_dir);

/// Remembers where a crash writes its record. Call once before any crash can happen: the signal
/// path only copies from the buffer prepared here.
void arm_core_crash_record(const std::filesystem::path& file);

/// Writes the record for a fatal signal. Async-signal-safe; the first record of a process wins.
void write_core_crash_record_for_signal(int signal_number) noexcept;

/// Writes the record for a terminate with its message (cut to 1000 bytes). The first record wins.
void write_core_crash_record_for_terminate(std::string_view detail) noexcept;

/// Reads and removes the record; nullopt when there is none. A record that cannot be read is
/// removed and reported as a crash with reason "unknown".
std::optional<CoreCrashRecord> take_core_crash_record(const std::filesystem::path& file);

/// The signal's name for a record ("SIGSEGV"), or "signal <n>".
std::string_view crash_signal_name(int signal_number) noexcept;

}  // namespace quillframe
