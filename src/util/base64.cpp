/*
 * Encodes bytes as Base64 and decodes them strictly, through lookup tables built at compile time.
 * Decoding opens a reader, which checks length and padding and works out the decoded size, and
 * then reads from it; symbols are checked only as their group is decoded. Each read first hands
 * out bytes left in the carry, then decodes whole groups straight into the caller's buffer, and
 * sends one more group through the carry when the buffer ends inside it or the group is padded.
 */
#include "util/base64.h"

#include <algorithm>
#include <array>

namespace quillframe {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;

// Inverts the alphabet: 'A' gives 0, '/' gives 63, and other bytes keep the invalid mark. '=' is
// among those, so a padding sign in the middle of the text is reported as an invalid symbol.
constexpr std::array<std::uint8_t, 256> make_decode_table() {
    std::array<std::uint8_t, 256> table{};
    table.fill(kInvalid);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = make_decode_table();

/// The four symbols of a group looked up in one table each, their six bits already in place, so a
/// group is four loads and three ORs. An invalid symbol sets bits above the 24 a group can hold.
using ShiftedTable = std::array<std::uint32_t, 256>;
constexpr std::uint32_t kLargestGroup = 0xFFFFFF;

constexpr ShiftedTable make_shifted_table(unsigned shift) {
    ShiftedTable table{};
    for (std::size_t symbol = 0; symbol < table.size(); ++symbol) {
        const std::uint8_t value = kDecode[symbol];
        // An invalid symbol becomes 0xFF000000. ORing cannot clear those bits, so one bad symbol
        // out of four is enough to push the group over the limit.
        table[symbol] = value == kInvalid ? ~kLargestGroup : std::uint32_t{value} << shift;
    }
    return table;
}

// For "TWFu" the values 19, 22, 5 and 46 become 0x4C0000, 0x16000, 0x140 and 0x2E, which OR to
// 0x4D616E, the bytes of "Man".
constexpr std::array<ShiftedTable, 4> kDecodeShifted = {make_shifted_table(18), make_shifted_table(12),
                                                        make_shifted_table(6), make_shifted_table(0)};

Error invalid_symbol(unsigned char symbol, std::size_t offset) {
    return fail("Invalid symbol " + std::to_string(symbol) + ", offset " + std::to_string(offset) + ".");
}

Error invalid_last_symbol(unsigned char symbol, std::size_t offset) {
    return fail("Invalid last symbol " + std::to_string(symbol) + ", offset " + std::to_string(offset) + ".");
}

/// The error for the first symbol outside the alphabet at or after `from`, which holds one.
Error first_invalid_symbol(std::string_view text, std::size_t from) {
    // The combined group value does not tell which symbol was bad, so the scan starts again at the
    // group's first symbol. It has no end check and relies on the caller having found one.
    std::size_t offset = from;
    while (kDecode[static_cast<unsigned char>(text[offset])] != kInvalid) ++offset;
    return invalid_symbol(static_cast<unsigned char>(text[offset]), offset);
}

/// How many `=` end the text (0, 1 or 2), or an error when padding is misplaced.
Result<std::size_t> padding_length(std::string_view text) {
    std::size_t padding = 0;
    while (padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    // Four symbols with three '=' would leave six bits, less than one byte.
    if (padding > 2) return fail("Invalid padding.");
    return padding;
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 symbols.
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
    // Missing bytes count as zero bits: the single byte 0x4D gives "TQ==", and 0x4D 0x61 gives
    // "TWE=".
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
    out.push_back(kAlphabet[(group >> 18) & 0x3F]);
    out.push_back(kAlphabet[(group >> 12) & 0x3F]);
    out.push_back(rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=');
    out.push_back('=');
    return out;
}

Result<Base64Reader> Base64Reader::open(std::string_view text) {
    // Empty text passes and yields a reader of size 0.
    if (text.size() % 4 != 0) return fail("Invalid input length.");
    auto padding = padding_length(text);
    if (!padding.ok()) return Error{padding.error()};
    Base64Reader reader;
    reader.text_ = text;
    reader.padding_ = padding.value();
    // The division drops the padded group: 8 symbols with two '=' give 6 / 4 = 1 whole group, and
    // the size below is 3 + 1 = 4 bytes.
    reader.whole_groups_ = (text.size() - reader.padding_) / 4;
    reader.size_ = reader.whole_groups_ * 3 + (reader.padding_ == 0 ? 0 : 3 - reader.padding_);
    return reader;
}

void Base64Reader::rewind() {
    next_group_ = 0;
    // Bytes left in the carry would otherwise come out ahead of the first group.
    carry_begin_ = carry_end_ = 0;
    produced_ = 0;
}

// Six bytes read through a 4-byte buffer: the first call decodes one group directly and one into
// the carry, returning 4; the second returns the 2 carried bytes, and the third returns 0.
Result<std::size_t> Base64Reader::read(std::span<std::uint8_t> out) {
    std::size_t written = 0;
    while (carry_begin_ < carry_end_ && written < out.size()) out[written++] = carry_[carry_begin_++];
    // After the padded last group `next_group_` is one past `whole_groups_`.
    const std::size_t whole_groups_left = next_group_ < whole_groups_ ? whole_groups_ - next_group_ : 0;
    const std::size_t groups = std::min((out.size() - written) / 3, whole_groups_left);
    auto decoded = decode_whole_groups(groups, out.data() + written);
    if (!decoded.ok()) return Error{decoded.error()};
    written += groups * 3;
    // The padded group has index `whole_groups_`, so it is still pending while `next_group_`
    // equals that.
    const bool groups_left = next_group_ < whole_groups_ || (padding_ != 0 && next_group_ == whole_groups_);
    // One carried group is enough: if a whole group is left, at most two bytes of room remain, and
    // a padded group is the last.
    if (written < out.size() && carry_begin_ == carry_end_ && groups_left) {
        auto carried = decode_group_into_carry();
        if (!carried.ok()) return Error{carried.error()};
        while (carry_begin_ < carry_end_ && written < out.size()) out[written++] = carry_[carry_begin_++];
    }
    produced_ += written;
    return written;
}

// The caller must make sure that this many whole groups remain and that `to` has room for three
// bytes each. `next_group_` moves only after all of them decode, so error offsets count from the
// start of the text.
Status Base64Reader::decode_whole_groups(std::size_t groups, std::uint8_t* to) {
    const auto* in = reinterpret_cast<const unsigned char*>(text_.data()) + next_group_ * 4;
    for (std::size_t index = 0; index < groups; ++index, in += 4, to += 3) {
        const std::uint32_t group =
            kDecodeShifted[0][in[0]] | kDecodeShifted[1][in[1]] | kDecodeShifted[2][in[2]] | kDecodeShifted[3][in[3]];
        if (group > kLargestGroup) return first_invalid_symbol(text_, (next_group_ + index) * 4);
        to[0] = static_cast<std::uint8_t>(group >> 16);
        to[1] = static_cast<std::uint8_t>(group >> 8);
        to[2] = static_cast<std::uint8_t>(group);
    }
    next_group_ += groups;
    return Unit{};
}

Status Base64Reader::decode_group_into_carry() {
    carry_begin_ = 0;
    if (next_group_ < whole_groups_) {
        auto decoded = decode_whole_groups(1, carry_.data());
        if (!decoded.ok()) return decoded;
        carry_end_ = 3;
        return Unit{};
    }
    // The padded last group: two symbols carry one byte (4 spare bits), three carry two (2 spare
    // bits); the spare bits must be 0.
    const std::size_t first = whole_groups_ * 4;
    const std::size_t last = text_.size() - padding_ - 1;
    std::uint32_t group = 0;
    for (std::size_t offset = first; offset <= last; ++offset) {
        const auto symbol = static_cast<unsigned char>(text_[offset]);
        const std::uint8_t value = kDecode[symbol];
        if (value == kInvalid) return invalid_symbol(symbol, offset);
        group = (group << 6) | value;
    }
    const auto last_symbol = static_cast<unsigned char>(text_[last]);
    if (padding_ == 2) {
        // "TQ==" gives 19 * 64 + 16 = 0x4D0: the low four bits are 0 and the byte is 0x4D. "TR=="
        // ends in 1 and is refused, so two texts cannot decode to the same byte.
        if ((group & 0x0F) != 0) return invalid_last_symbol(last_symbol, last);
        carry_[0] = static_cast<std::uint8_t>(group >> 4);
        carry_end_ = 1;
    } else {
        if ((group & 0x03) != 0) return invalid_last_symbol(last_symbol, last);
        // "TWE=" gives 0x13584; shifting by 10 leaves 0x4D, and shifting by 2 leaves 0x4D61, whose
        // low byte is 0x61.
        carry_[0] = static_cast<std::uint8_t>(group >> 10);
        carry_[1] = static_cast<std::uint8_t>(group >> 2);
        carry_end_ = 2;
    }
    // Steps past the padded group, so later reads return 0.
    ++next_group_;
    return Unit{};
}

Result<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    auto reader = Base64Reader::open(text);
    if (!reader.ok()) return Error{reader.error()};
    std::vector<std::uint8_t> out(reader.value().size());
    // One read is enough, because the buffer has exactly the decoded size.
    auto read = reader.value().read(out);
    if (!read.ok()) return Error{read.error()};
    return out;
}

}  // namespace quillframe
