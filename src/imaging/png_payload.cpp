/*
 * Turns Base64 text into PNG bytes, either whole or piece by piece, after dropping the white space
 * around it. Both ways report blank and undecodable text under the same error keys. Only the
 * variant for files on disk also looks at the leading bytes.
 */
#include "imaging/png_payload.h"

#include "i18n_error.h"
#include "util/base64.h"

#include <algorithm>
#include <array>

namespace quillframe {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::string_view trim_blank(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

Result<std::vector<std::uint8_t>> decode_png_payload(std::string_view payload) {
    const std::string_view trimmed = trim_blank(payload);
    if (trimmed.empty()) return fail("errors.upload.png_payload_is_empty");
    auto bytes = base64_decode(trimmed);
    if (!bytes.ok()) return fail(err_with("errors.invalidPngBase64", "error", bytes.error()));
    return std::move(bytes).value();
}

Result<Base64Reader> scan_png_payload(std::string_view payload,
                                      const std::function<void(std::span<const std::uint8_t>)>& sink) {
    // A multiple of 3, so every piece but the last is whole Base64 groups; small enough to stay in
    // the cache between decoding and the sink.
    static constexpr std::size_t kPieceBytes = std::size_t{48} * 1024;
    const std::string_view trimmed = trim_blank(payload);
    if (trimmed.empty()) return fail("errors.upload.png_payload_is_empty");
    auto reader = Base64Reader::open(trimmed);
    if (!reader.ok()) return fail(err_with("errors.invalidPngBase64", "error", reader.error()));
    // One buffer serves every piece, so the span handed to the sink is overwritten by the next
    // read. A sink that needs the bytes later has to copy them.
    std::vector<std::uint8_t> piece(kPieceBytes);
    // Text that turns bad late fails after the sink has already had the earlier pieces, so what
    // the sink gathered counts only when the scan succeeds.
    while (reader.value().remaining() > 0) {
        auto read = reader.value().read(piece);
        if (!read.ok()) return fail(err_with("errors.invalidPngBase64", "error", read.error()));
        sink(std::span<const std::uint8_t>(piece.data(), read.value()));
    }
    reader.value().rewind();
    return reader;
}

Result<std::vector<std::uint8_t>> decode_png_file_payload(std::string_view payload) {
    static constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto bytes = decode_png_payload(payload);
    if (!bytes.ok()) return bytes;
    // The size is tested first because std::equal reads eight bytes from the second range whatever
    // its length. A 5-byte payload is refused here without a read past its end.
    if (bytes.value().size() < kSignature.size() ||
        !std::equal(kSignature.begin(), kSignature.end(), bytes.value().begin())) {
        return fail("errors.invalid_png_payload");
    }
    return bytes;
}

}  // namespace quillframe
