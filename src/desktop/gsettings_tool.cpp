/*
 * Reads and writes settings by running the gsettings command and judging it by its exit status.
 * get and set build the arguments and turn a non-zero status into an error; both go through the
 * virtual run, so overriding that one method replaces the real tool. GSettingsProcess::run waits
 * for the child and reports its output and status without judging them.
 */
#include "desktop/gsettings_tool.h"

#include "util/glib_error.h"
#include "util/gobject_ptr.h"
#include "util/text.h"

#include <glib.h>
#include <sys/wait.h>

namespace quillframe {

Result<std::string> GSettingsTool::get(std::string_view schema, std::string_view key) {
    auto ran = run({"get", std::string(schema), std::string(key)});
    if (!ran.ok()) return fail(ran.error());
    if (ran.value().exit_status != 0) {
        std::string reason(trim(ran.value().err));
        if (reason.empty()) reason = "gsettings get " + std::string(schema) + " " + std::string(key) + " failed";
        return fail(reason);
    }
    return std::string(trim(ran.value().out));
}

Status GSettingsTool::set(std::string_view schema, std::string_view key, std::string_view value) {
    auto ran = run({"set", std::string(schema), std::string(key), std::string(value)});
    if (!ran.ok()) return fail(ran.error());
    if (ran.value().exit_status != 0) {
        return fail("gsettings set " + std::string(schema) + " " + std::string(key) + " failed");
    }
    return Unit{};
}

Status GSettingsTool::set_relocatable(std::string_view schema_with_path, std::string_view key, std::string_view value) {
    return set(schema_with_path, key, value);
}

Result<ToolRun> GSettingsProcess::run(const std::vector<std::string>& args) {
    std::vector<gchar*> argv;
    argv.push_back(const_cast<gchar*>("gsettings"));
    for (const auto& arg : args) argv.push_back(const_cast<gchar*>(arg.c_str()));
    // g_spawn_sync needs the closing null. The other pointers borrow from `args`, which stays
    // alive because the call blocks until the child ends.
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint wait_status = 0;
    GError* error = nullptr;
    const gboolean started = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                                          &err, &wait_status, &error);
    // Ownership is taken before the start check, so the early return is covered too.
    GCharPtr owned_out(out);
    GCharPtr owned_err(err);
    if (!started) {
        return fail(take_error_message(error, "gsettings could not be started"));
    }
    ToolRun result;
    result.out = out != nullptr ? out : "";
    result.err = err != nullptr ? err : "";
    // wait_status is the raw wait value, not the exit code. A child ended by a signal has no exit
    // code and gets -1, which get and set treat as a failure.
    if (WIFEXITED(wait_status)) {
        result.exit_status = WEXITSTATUS(wait_status);
    } else {
        result.exit_status = -1;
    }
    return result;
}

GSettingsTool& system_gsettings() {
    static GSettingsProcess tool;
    return tool;
}

}  // namespace quillframe
