#pragma once

#include "util/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillframe {

/// Standard Base64 (RFC 4648 alphabet) with padding.
std::string base64_encode(std::span<const std::uint8_t> bytes);

/// Decodes standard, padded Base64 and nothing else: no white space, no URL-safe letters, no
/// missing padding, and no stray bits in the last symbol. The error is the decoder's own sentence
/// ("Invalid symbol 46, offset 3."), meant for the `error` parameter of a message.
Result<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace quillframe
