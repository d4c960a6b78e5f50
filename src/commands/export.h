#pragma once

#include "util/result.h"

#include <string_view>

namespace quillframe {

class CommandTable;

/// Writes a PNG payload to the absolute `path` (used as given, untrimmed), creating missing parent
/// folders. The file is replaced atomically: after a failure it is either the old file or absent.
/// Relative paths and bytes that are not a PNG are refused; a failed write names the path.
Status save_png_file(std::string_view path, std::string_view png_base64);

/// save_png_file and the screenshot-history commands: save_history_screenshot,
/// load_history_screenshot, delete_history_screenshot, get_history_dir_path, open_history_folder.
void register_export_commands(CommandTable& table);

}  // namespace quillframe
