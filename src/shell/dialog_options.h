#pragma once

#include "util/json.h"
#include "util/result.h"

#include <optional>
#include <string>
#include <vector>

namespace quillframe {

/// One entry of a chooser's type list: a name and the file extensions it shows.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

/// The `options` record of plugin:dialog|save and plugin:dialog|open. Members: `title`,
/// `defaultPath` (a file name, or a path whose folder the chooser opens in), `filters`
/// (`[{name, extensions: ["png"]}]`), and for open also `multiple` and `directory`.
struct DialogOptions {
    std::optional<std::string> title;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
    bool multiple = false;
    bool directory = false;
};

/// Reads the options; a missing or null record gives the defaults, a malformed one an error.
Result<DialogOptions> parse_dialog_options(const Json& options);

/// The glob pattern for an extension that matches it in any letter case ("png" → "*.[pP][nN][gG]");
/// "*" matches every file.
std::string extension_pattern(const std::string& extension);

}  // namespace quillframe
