#pragma once

#include "util/base64.h"
#include "util/result.h"

#include <cstdint>
#include <functional>
#include <span>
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

/// Checks a PNG payload as `decode_png_payload` does, with the same errors, handing its bytes to
/// `sink` piece by piece instead of holding them whole; the reader returned stands at the first
/// byte, ready to decode them again as they are sent. The payload must outlive the reader.
Result<Base64Reader> scan_png_payload(std::string_view payload,
                                      const std::function<void(std::span<const std::uint8_t>)>& sink);

/// The text without leading and trailing white space.
std::string_view trim_blank(std::string_view text);

}  // namespace quillframe
