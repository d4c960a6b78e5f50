#pragma once

#include "util/result.h"

#include <memory>
#include <string>
#include <string_view>

namespace quillframe {

class CommandTable;
class ServedCaptures;

/// Writes a PNG payload to the absolute `path` (used as given, untrimmed), creating missing parent
/// folders. The file is replaced atomically: after a failure it is either the old file or absent.
/// Relative paths and bytes that are not a PNG are refused; a failed write names the path.
Status save_png_file(std::string_view path, std::string_view png_base64);

/// Writes a history image from `payload`: a PNG payload, or the URL of a capture kept in `served`
/// (the bytes it is served from are written; one no longer kept is
/// "errors.capture_no_longer_available"). Returns the written file's path.
Result<std::string> save_history_payload(std::string_view payload, const ServedCaptures* served);

/// save_png_file and the screenshot-history commands: save_history_screenshot (which takes the
/// URL of a capture in `served` as its payload too), load_history_screenshot,
/// delete_history_screenshot, get_history_dir_path, open_history_folder.
void register_export_commands(CommandTable& table, std::shared_ptr<const ServedCaptures> served = nullptr);

}  // namespace quillframe
