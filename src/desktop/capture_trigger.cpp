/*
 * Builds a small shell script that leaves a marker file in the user's runtime directory, and
 * installs it in the app data directory. The runtime directory is checked before its path goes
 * into the script text. The marker helpers derive their paths from that one directory, so the
 * script and a caller using the same helpers agree on the place.
 */
#include "desktop/capture_trigger.h"

#include "storage/app_paths.h"
#include "storage/atomic_file.h"
#include "util/env.h"

#include <unistd.h>

namespace quillframe {

namespace {

// The script puts paths between double quotes, where a `"` would end the path and `$` or a
// backtick would start an expansion; such directories are refused, not escaped.
constexpr std::string_view kForbiddenInRuntimeDir = "\"';|&$`\n\r";

}  // namespace

Status validate_runtime_dir(std::string_view dir) {
    if (dir.empty()) return fail("invalid XDG_RUNTIME_DIR");
    // NUL needs its own test because the constant above is built from a C string, which ends at
    // its first NUL.
    if (dir.find('\0') != std::string_view::npos) return fail("invalid XDG_RUNTIME_DIR");
    if (dir.find_first_of(kForbiddenInRuntimeDir) != std::string_view::npos) return fail("invalid XDG_RUNTIME_DIR");
    return Unit{};
}

Result<std::filesystem::path> runtime_dir() {
    std::string dir;
    if (env_present("XDG_RUNTIME_DIR")) {
        auto value = env_utf8("XDG_RUNTIME_DIR");
        // A variable that is present but unreadable is an error; only an absent one leads to the
        // /run/user path, such as /run/user/1000 for uid 1000.
        if (!value.has_value()) return fail("invalid XDG_RUNTIME_DIR");
        dir = *value;
    } else {
        dir = "/run/user/" + std::to_string(::getuid());
    }
    auto valid = validate_runtime_dir(dir);
    if (!valid.ok()) return fail(valid.error());
    return std::filesystem::path(dir);
}

std::filesystem::path trigger_marker_dir(const std::filesystem::path& runtime) {
    return runtime / kAppIdentifier;
}

std::filesystem::path trigger_marker_file(const std::filesystem::path& runtime) {
    return trigger_marker_dir(runtime) / "trigger-capture";
}

std::string trigger_script_text(const std::filesystem::path& runtime) {
    // `: >` creates the marker or empties an existing one, so repeated runs leave the same single
    // file.
    return "#!/bin/sh\nmkdir -p \"" + trigger_marker_dir(runtime).string() + "\"\n: > \"" +
           trigger_marker_file(runtime).string() + "\"\n";
}

std::filesystem::path trigger_script_path(const std::filesystem::path& app_data_dir) {
    return app_data_dir / "trigger-capture.sh";
}

Result<std::filesystem::path> ensure_trigger_script(const std::filesystem::path& app_data_dir) {
    std::error_code error;
    std::filesystem::create_directories(app_data_dir, error);
    if (error) return fail("could not create " + app_data_dir.string() + ": " + error.message());
    auto runtime = runtime_dir();
    // Stopping here leaves a previously installed script as it was.
    if (!runtime.ok()) return fail(runtime.error());
    const std::filesystem::path script = trigger_script_path(app_data_dir);
    const std::string text = trigger_script_text(runtime.value());
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    auto written = write_file_atomically(script, bytes);
    if (!written.ok()) return fail(written.error());
    if (!std::filesystem::exists(script, error)) return fail("the trigger script was not written: " + script.string());
    // `replace` sets exactly these bits, whatever mode the atomic write gave the new file.
    std::filesystem::permissions(script, std::filesystem::perms(0755), std::filesystem::perm_options::replace, error);
    if (error) return fail("could not make the trigger script executable: " + error.message());
    return script;
}

}  // namespace quillframe
