#pragma once

#include "util/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillframe {

/// How one run of the gsettings tool ended.
struct ToolRun {
    int exit_status = 0;
    std::string out;
    std::string err;
};

/// Reads and writes desktop settings through the `gsettings` command-line tool.
class GSettingsTool {
public:
    virtual ~GSettingsTool() = default;

    /// Runs the tool with `args` (no shell); an error only when it could not be started.
    virtual Result<ToolRun> run(const std::vector<std::string>& args) = 0;

    /// `gsettings get schema key`: the trimmed output; on a non-zero status the trimmed error
    /// output is the error, and when the tool cannot be started, the start error.
    Result<std::string> get(std::string_view schema, std::string_view key);
    /// `gsettings set schema key value`; fails with "gsettings set {schema} {key} failed".
    Status set(std::string_view schema, std::string_view key, std::string_view value);
    /// The same for a relocatable schema addressed as "schema:/path/".
    Status set_relocatable(std::string_view schema_with_path, std::string_view key, std::string_view value);
};

/// Runs the real `gsettings` found on PATH as a child process.
class GSettingsProcess : public GSettingsTool {
public:
    Result<ToolRun> run(const std::vector<std::string>& args) override;
};

/// The process-wide tool the commands and the start-up and exit steps use.
GSettingsTool& system_gsettings();

}  // namespace quillframe
