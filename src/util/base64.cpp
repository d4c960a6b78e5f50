#include "util/base64.h"

#include <array>

namespace quillframe {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_decode_table() {
    std::array<std::uint8_t, 256> table{};
    table.fill(kInvalid);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = make_decode_table();

Error invalid_symbol(unsigned char symbol, std::size_t offset) {
    return fail("Invalid symbol " + std::to_string(symbol) + ", offset " + std::to_string(offset) + ".");
}

Error invalid_last_symbol(unsigned char symbol, std::size_t offset) {
    return fail("Invalid last symbol " + std::to_string(symbol) + ", offset " + std::to_string(offset) + ".");
}

/// How many `=` end the text (0, 1 or 2), or an error when padding is misplaced.
Result<std::size_t> padding_length(std::string_view text) {
    std::size_t padding = 0;
    while (padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    if (padding > 2) return fail("Invalid padding.");
    return padding;
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out.push_back(kAlphabet[(group >> 18) & 0x3F]);
        out.push_back(kAlphabet[(group >> 12) & 0x3F]);
        out.push_back(kAlphabet[(group >> 6) & 0x3F]);
        out.push_back(kAlphabet[group & 0x3F]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 0) return out;
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
    out.push_back(kAlphabet[(group >> 18) & 0x3F]);
    out.push_back(kAlphabet[(group >> 12) & 0x3F]);
    out.push_back(rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=');
    out.push_back('=');
    return out;
}

Result<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return fail("Invalid input length.");
    auto padding = padding_length(text);
    if (!padding.ok()) return Error{padding.error()};
    const std::size_t symbols = text.size() - padding.value();
    std::vector<std::uint8_t> out;
    out.reserve(symbols * 3 / 4);
    std::uint32_t group = 0;
    for (std::size_t offset = 0; offset < symbols; ++offset) {
        const auto symbol = static_cast<unsigned char>(text[offset]);
        const std::uint8_t value = kDecode[symbol];
        if (value == kInvalid) return invalid_symbol(symbol, offset);
        group = (group << 6) | value;
        if (offset % 4 == 3) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
        }
    }
    if (padding.value() == 0) return out;
    // Two symbols carry one byte (4 spare bits), three carry two (2 spare bits); spare bits must be 0.
    const std::size_t last = symbols - 1;
    const auto last_symbol = static_cast<unsigned char>(text[last]);
    if (padding.value() == 2) {
        if ((group & 0x0F) != 0) return invalid_last_symbol(last_symbol, last);
        out.push_back(static_cast<std::uint8_t>(group >> 4));
    } else {
        if ((group & 0x03) != 0) return invalid_last_symbol(last_symbol, last);
        out.push_back(static_cast<std::uint8_t>(group >> 10));
        out.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return out;
}

}  // namespace quillframe
