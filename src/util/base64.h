#pragma once

#include "util/result.h"

#include <array>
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

/// Decodes the same text as `base64_decode`, with the same errors, piece by piece into buffers the
/// caller owns, so a large payload can be checked, hashed and sent without being held decoded.
/// The text must outlive the reader.
class Base64Reader {
public:
    /// Checks the length and the padding; the symbols are checked as they are read.
    static Result<Base64Reader> open(std::string_view text);

    /// The number of bytes the whole text decodes to.
    [[nodiscard]] std::size_t size() const { return size_; }
    /// The number of bytes not read yet.
    [[nodiscard]] std::size_t remaining() const { return size_ - produced_; }
    /// Decodes the next bytes into `out`, as many as fit, and returns how many (0 at the end).
    Result<std::size_t> read(std::span<std::uint8_t> out);
    /// Starts again at the first byte.
    void rewind();

private:
    Base64Reader() = default;
    Status decode_whole_groups(std::size_t groups, std::uint8_t* to);
    /// The next group (a whole one or the padded last one) decoded into the carry.
    Status decode_group_into_carry();

    std::string_view text_;
    std::size_t padding_ = 0;
    std::size_t whole_groups_ = 0;
    std::size_t size_ = 0;
    std::size_t next_group_ = 0;
    std::size_t produced_ = 0;
    std::array<std::uint8_t, 3> carry_{};
    std::uint8_t carry_begin_ = 0;
    std::uint8_t carry_end_ = 0;
};

}  // namespace quillframe
