#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillframe {

/// SHA-256 of the bytes as 64 lower-case hexadecimal characters.
std::string sha256_hex(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::string_view text);

/// SHA-256 of bytes that arrive in pieces, as 64 lower-case hexadecimal characters at the end.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void update(std::span<const std::uint8_t> bytes);
    /// The digest of everything given so far; the stream is finished afterwards.
    std::string finish_hex();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

/// HMAC-SHA256 (RFC 2104) of the message under the key.
std::array<std::uint8_t, 32> hmac_sha256(std::span<const std::uint8_t> key, std::string_view message);

/// The two time texts of a signature: "20150830T123600Z" and "20150830".
struct AmzTime {
    std::string amz_date;
    std::string date_stamp;
};
AmzTime amz_time(std::time_t utc_seconds);

using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// The headers of a canonical request: names in lower case, sorted, values without surrounding
/// white space; and their names joined by ";".
struct CanonicalHeaders {
    std::string lines;
    std::string signed_names;
};
CanonicalHeaders canonical_headers(const HeaderList& headers);

/// Method, path, an empty query, the canonical headers, the signed names and the payload hash,
/// one per line, with no line feed at the end.
std::string canonical_request(std::string_view method, std::string_view canonical_path, const CanonicalHeaders& headers,
                              std::string_view payload_hash);

/// date stamp "/" region "/" service "/aws4_request".
std::string credential_scope(std::string_view date_stamp, std::string_view region, std::string_view service);

std::string string_to_sign(std::string_view amz_date, std::string_view scope, std::string_view canonical_request);

/// Lower-case hexadecimal HMAC of the string to sign under the key derived from the secret.
std::string sigv4_signature(std::string_view secret_access_key, std::string_view date_stamp, std::string_view region,
                            std::string_view service, std::string_view string_to_sign);

std::string authorization_header(std::string_view access_key_id, std::string_view scope, std::string_view signed_names,
                                 std::string_view signature);

}  // namespace quillframe
