/*
 * Carries the cause of a fatal crash over to the next start through one small JSON file. Arming
 * copies the file's path into a static buffer; a signal or terminate writer later opens that path
 * and stores a reason and a time; the next start reads the file and deletes it. The two writers
 * share the path buffer and a one-shot flag, so arming has to come first: a writer that runs
 * unarmed uses up the flag and stores nothing.
 */
#include "storage/core_crash_record.h"

#include "storage/stored_file.h"
#include "util/json.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <system_error>

namespace quillframe {

namespace {

constexpr std::size_t kPathCapacity = 4096;
constexpr std::size_t kDetailMaxBytes = 1000;

// Static storage lets the signal path use the file name without allocating. A zero first byte
// means not armed.
std::array<char, kPathCapacity> RECORD_PATH{};
// Set by the first writer and not cleared again. A terminate normally ends in abort, so the
// SIGABRT that follows finds the flag set and cannot replace the record that holds the message.
std::atomic<bool> RECORD_WRITTEN{false};

/// Decimal digits of a non-negative number into `out`; returns the count.
std::size_t format_decimal(std::int64_t value, char* out) noexcept {
    char digits[24];
    std::size_t count = 0;
    // Digits come out lowest first, 123 as 3, 2, 1, and are reversed below. Testing after the step
    // makes 0 yield one digit, and 24 places hold the 19 digits of the largest value.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < sizeof digits);
    for (std::size_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
    return count;
}

std::int64_t now_ms() noexcept {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

/// Writes all of `text` to the record file, replacing it. Async-signal-safe.
void write_record_file(const char* text, std::size_t size) noexcept {
    if (RECORD_PATH[0] == '\0') return;
    // O_NOFOLLOW makes the open fail when a symbolic link sits at the path, so no other file is
    // truncated through it.
    const int fd = open(RECORD_PATH.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = write(fd, text + done, size - done);
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
    }
    close(fd);
}

}  // namespace

std::filesystem::path core_crash_record_path(const std::filesystem::path& app_data_dir) {
    return app_data_dir / "core-crash.json";
}

void arm_core_crash_record(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    const std::string text = file.string();
    // The longest accepted path has 4095 bytes, which leaves room for the closing zero copied
    // below. A longer one leaves the buffer as it was.
    if (text.size() >= kPathCapacity) return;
    std::memcpy(RECORD_PATH.data(), text.c_str(), text.size() + 1);
}

std::string_view crash_signal_name(int signal_number) noexcept {
    switch (signal_number) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGABRT:
            return "SIGABRT";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        default:
            return "signal";
    }
}

void write_core_crash_record_for_signal(int signal_number) noexcept {
    if (RECORD_WRITTEN.exchange(true)) return;
    // {"reason":"SIGSEGV","detail":null,"occurredAtMs":123}
    char text[160];
    std::size_t size = 0;
    // Appends to the stack buffer and cuts whatever no longer fits, so size never passes 160.
    auto put = [&](std::string_view part) {
        const std::size_t room = sizeof text - size;
        const std::size_t count = part.size() < room ? part.size() : room;
        std::memcpy(text + size, part.data(), count);
        size += count;
    };
    put(R"({"reason":")");
    put(crash_signal_name(signal_number));
    // A signal without a name of its own gets its number added: 15 is stored as "signal 15".
    if (crash_signal_name(signal_number) == "signal") {
        char number[24];
        put(" ");
        put(std::string_view(number, format_decimal(signal_number < 0 ? 0 : signal_number, number)));
    }
    put(R"(","detail":null,"occurredAtMs":)");
    char millis[24];
    put(std::string_view(millis, format_decimal(now_ms(), millis)));
    put("}\n");
    write_record_file(text, size);
}

void write_core_crash_record_for_terminate(std::string_view detail) noexcept {
    if (RECORD_WRITTEN.exchange(true)) return;
    try {
        // Building JSON allocates, which a signal handler may not do, so this form serves only the
        // terminate path.
        Json record{{"reason", "terminate"}, {"detail", nullptr}, {"occurredAtMs", now_ms()}};
        if (!detail.empty()) record["detail"] = std::string(detail.substr(0, kDetailMaxBytes));
        // Cutting at 1000 bytes can split a UTF-8 character; the replace handler substitutes the
        // broken bytes, where the default one would throw.
        const std::string text = record.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
        write_record_file(text.data(), text.size());
    } catch (...) {
        // A constant text needs no allocation, so a record can still be written when memory has
        // run out.
        constexpr std::string_view kBare = "{\"reason\":\"terminate\",\"detail\":null,\"occurredAtMs\":0}\n";
        write_record_file(kBare.data(), kBare.size());
    }
}

std::optional<CoreCrashRecord> take_core_crash_record(const std::filesystem::path& file) {
    std::error_code error;
    // symlink_status looks at the link itself. A link is removed unread, while a directory or
    // other special file stays in place; both count as no record.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) {
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, error))) {
            std::filesystem::remove(file, error);
        }
        return std::nullopt;
    }
    auto content = read_stored_file(file, kSmallRecordLimit, LinkPolicy::Refuse);
    // Removed before parsing, so damaged content is not reported again at every start.
    std::filesystem::remove(file, error);
    // These defaults stay for each field that is missing or has the wrong type. A text cut off
    // part-way parses to a discarded value, which is not an object, and yields "unknown".
    CoreCrashRecord record{"unknown", std::nullopt, 0};
    if (!content.ok()) return record;
    const Json parsed = Json::parse(content.value().begin(), content.value().end(), nullptr, false);
    if (!parsed.is_object()) return record;
    if (auto reason = parsed.find("reason"); reason != parsed.end() && reason->is_string()) {
        record.reason = reason->get<std::string>();
    }
    if (auto detail = parsed.find("detail"); detail != parsed.end() && detail->is_string()) {
        record.detail = detail->get<std::string>();
    }
    if (auto at = parsed.find("occurredAtMs"); at != parsed.end() && at->is_number_integer()) {
        record.occurred_at_ms = at->get<std::int64_t>();
    }
    return record;
}

}  // namespace quillframe
