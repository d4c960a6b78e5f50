#pragma once

#include "upload/aws_sigv4.h"
#include "util/json.h"
#include "util/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillframe {

/// The domain of Amazon S3's regional addresses: <bucket>.s3.<region>.amazonaws.com.
inline constexpr const char* kS3ServiceDomain = "amazonaws.com";

/// The user's S3 bucket exactly as the settings record holds it.
struct CustomS3UploadConfig {
    bool enabled = false;
    std::string label;
    std::string bucket;
    std::string region;
    std::string auth_method;
    std::string access_key_id;
    std::string secret_access_key;
    std::string key_prefix;
    std::string public_base_url;
    std::string endpoint;
};

Result<CustomS3UploadConfig> parse_s3_config(const Json& record);

/// True for "none", "public" and "anonymous" (trimmed, any case).
bool s3_auth_is_none(std::string_view method);

/// The checks in their fixed order (payload excluded); the first failure is the error.
Status validate_s3_config(const CustomS3UploadConfig& config);

/// The trimmed prefix without leading "/", ending in one "/" unless empty.
std::string s3_key_prefix(std::string_view key_prefix);

/// Each "/"-separated piece percent-encoded (all but A-Z a-z 0-9 - _ . ~), the pieces joined by "/".
std::string s3_encode_key(std::string_view key);

/// Where the PUT goes: the Host value, the path that is signed, and the URL.
struct S3Target {
    std::string host;
    std::string canonical_path;
    std::string url;
};

/// Virtual-hosted addressing on Amazon S3, path-style on a custom endpoint; an endpoint without a
/// host fails with "S3 endpoint is invalid".
Result<S3Target> s3_target(const CustomS3UploadConfig& config, std::string_view key);

/// The object's public address: the public base when set, else the bucket's Amazon S3 address.
std::string build_s3_public_url(const CustomS3UploadConfig& config, std::string_view key);

/// The headers of one signed PUT, in the order they are sent.
HeaderList signed_put_headers(const CustomS3UploadConfig& config, const S3Target& target,
                              std::span<const std::uint8_t> body, const AmzTime& time);
/// The same, for a body whose SHA-256 (`sha256_hex`) is already known.
HeaderList signed_put_headers(const CustomS3UploadConfig& config, const S3Target& target, std::string_view payload_hash,
                              const AmzTime& time);

}  // namespace quillframe
