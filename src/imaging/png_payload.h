#pragma once

#include "util/result.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quillframe {

/// Decodes a PNG payload handed to a command: blank fails with
/// "errors.upload.png_payload_is_empty", bad Base64 with "errors.invalidPngBase64" carrying the
/// decoder's message as `error`. The bytes are not checked to be a PNG.
Result<std::vector<std::uint8_t>> decode_png_payload(std::string_view payload);

/// Like `decode_png_payload`, for bytes that are written to disk as a PNG file: bytes that do not
/// start with the PNG signature fail with "errors.invalid_png_payload".
Result<std::vector<std::uint8_t>> decode_png_file_payload(std::string_view payload);

/// The text without leading and trailing white space.
std::string_view trim_blank(std::string_view text);

}  // namespace quillframe
