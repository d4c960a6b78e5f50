#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quillframe {

inline constexpr std::size_t kFingerprintFullScanLimit = 65536;
inline constexpr std::size_t kFingerprintEdgeSample = 2048;

/// The clipboard fingerprint the pages compare images by: "<width>x<height>:<hash>", a 32-bit
/// FNV-1a-style hash over the size, the byte length and the RGBA bytes (all of them up to
/// 64 KiB, a fixed sample beyond), in lower-case hexadecimal. Computed here so a page learns
/// it without receiving the pixels.
std::string clipboard_fingerprint(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba);

}  // namespace quillframe
