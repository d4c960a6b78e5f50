#pragma once

#include "upload/curl_transfer.h"
#include "upload/s3_target.h"
#include "upload/upload_control.h"
#include "util/result.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace quillframe {

/// Validates, builds the key and target, sends one PUT (signed unless anonymous) and returns the
/// object's public URL. `now` is the signing time and the source of a generated file name.
Result<std::string> upload_png_via_s3(const CustomS3UploadConfig& config, std::string_view png_base64,
                                      const std::optional<std::string>& filename, const UploadControl& control,
                                      std::int64_t now_millis);

/// The PUT itself: the target URL, the headers in order, the body; the reply handled as an S3
/// upload's reply (2xx success, any other status an error carrying the body).
Status send_s3_put(const S3Target& target, const HeaderList& headers, std::span<const std::uint8_t> body,
                   const UploadControl& control);
/// The same PUT with its body read from `body` as it is sent.
Status send_s3_put(const S3Target& target, const HeaderList& headers, BodySource& body, const UploadControl& control);

}  // namespace quillframe
