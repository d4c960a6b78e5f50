#pragma once

#include "imaging/byte_buffer.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace quillframe {

/// PNG files at least this large go to pages by reference: as Base64 text their payload would be
/// 8 MiB or more, which the command channel copies several times and WebKit loads slowly or not
/// at all as a data URL.
inline constexpr std::size_t kServedCaptureMinBytes = std::size_t{6} * 1024 * 1024;

/// The asset folder captures are served from: quillframe://app/captures/<name>.png.
inline constexpr std::string_view kServedCaptureFolder = "captures/";

/// The PNG file of the latest large capture, served to the app's pages by URL so the bytes never
/// travel as text. Only one is kept: publishing a capture releases the one before. Thread-safe.
class ServedCaptures {
public:
    /// Keeps `png` and returns the URL pages load it from, unique to this capture.
    std::string publish(ByteBuffer png);
    /// The bytes behind an asset path ("captures/<name>.png") or a URL published here, or null.
    std::shared_ptr<const ByteBuffer> find(std::string_view path_or_url) const;
    /// Lets go of the kept capture.
    void release();

private:
    mutable std::mutex mutex_;
    std::string path_;
    std::shared_ptr<const ByteBuffer> png_;
};

/// True for text shaped like a URL of a served capture (whether or not it is still kept).
bool is_served_capture_url(std::string_view text);

}  // namespace quillframe
