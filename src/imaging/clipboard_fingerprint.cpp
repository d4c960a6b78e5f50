/*
 * Condenses an image's size, byte count and bytes into a short text. Data up to the full-scan
 * limit is hashed whole, longer data through a sample at fixed positions, which bounds the work.
 * The mixing order is part of the result, so changing it changes every fingerprint.
 */
#include "imaging/clipboard_fingerprint.h"

#include <algorithm>
#include <cstdio>

namespace quillframe {

namespace {

constexpr std::uint32_t kOffsetBasis = 2166136261U;
constexpr std::uint32_t kPrime = 16777619U;

std::uint32_t mix(std::uint32_t hash, std::uint64_t value) {
    // Values are mixed as 32-bit numbers, as the page's arithmetic does.
    return (hash ^ static_cast<std::uint32_t>(value)) * kPrime;
}

std::uint32_t mix_range(std::uint32_t hash, std::span<const std::uint8_t> bytes, std::size_t start, std::size_t end) {
    for (std::size_t i = start; i < end; ++i) hash = mix(hash, bytes[i]);
    return hash;
}

/// The first and last edge bytes, the middle byte, then evenly spread bytes of the middle span.
std::uint32_t mix_sample(std::uint32_t hash, std::span<const std::uint8_t> bytes) {
    const std::size_t length = bytes.size();
    // Past the full-scan limit a quarter of the length exceeds 16384, so the edge is 2048 bytes
    // here.
    const std::size_t edge = std::min(kFingerprintEdgeSample, length / 4);
    hash = mix_range(hash, bytes, 0, edge);
    hash = mix_range(hash, bytes, length - edge, length);
    hash = mix(hash, bytes[length / 2]);
    const std::size_t span = length - 2 * edge;
    const std::size_t wanted = kFingerprintFullScanLimit > 2 * edge ? kFingerprintFullScanLimit - 2 * edge : 1;
    const std::size_t count = std::min(std::max<std::size_t>(1, wanted), span);
    const std::uint64_t divisor = std::max<std::size_t>(1, count - 1);
    // Both ends of the middle span are hit. For 100000 bytes, span is 95904 and count 61440: k = 0
    // reads index 2048, k = 2 reads 2051 and the last k reads 97951.
    for (std::uint64_t k = 0; k < count; ++k) hash = mix(hash, bytes[edge + (k * (span - 1)) / divisor]);
    return hash;
}

}  // namespace

std::string clipboard_fingerprint(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba) {
    std::uint32_t hash = mix(mix(mix(kOffsetBasis, width), height), rgba.size());
    hash = rgba.size() <= kFingerprintFullScanLimit ? mix_range(hash, rgba, 0, rgba.size()) : mix_sample(hash, rgba);
    char text[16];
    std::snprintf(text, sizeof text, "%x", hash);
    return std::to_string(width) + "x" + std::to_string(height) + ":" + text;
}

}  // namespace quillframe
