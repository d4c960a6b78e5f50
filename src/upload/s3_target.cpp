/*
 * Prepares uploads to S3 or a compatible service: it reads and checks the settings, builds the
 * object's key and addresses, and signs the PUT request. s3_target produces the host and the
 * encoded path, and signed_put_headers signs exactly these, so the request must be sent with them
 * unchanged. The settings keep their text as stored, which is why the functions here trim each
 * value where they use it.
 */
#include "upload/s3_target.h"

#include "upload/config_fields.h"

#include <array>
#include <utility>

namespace quillframe {

namespace {

std::string without_trailing_slashes(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

// Spelled out as ASCII ranges because isalnum depends on the locale, and a signature needs the
// same result everywhere.
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

// Works on bytes, so a space becomes %20 and a two-byte UTF-8 letter becomes two escapes.
// Signature Version 4 requires the upper-case digits.
std::string percent_encode(std::string_view piece) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : piece) {
        // A plain char may be negative for bytes above 0x7f, which would make the shift below give
        // an index outside kDigits.
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kDigits[c >> 4]);
            out.push_back(kDigits[c & 0x0f]);
        }
    }
    return out;
}

// Puts the bucket in the host name, so paths on this host hold only the key.
std::string amazon_host(const CustomS3UploadConfig& config) {
    return trimmed(config.bucket) + ".s3." + trimmed(config.region) + "." + kS3ServiceDomain;
}

std::string_view strip_prefix(std::string_view text, std::string_view prefix) {
    if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
    return text;
}

}  // namespace

Result<CustomS3UploadConfig> parse_s3_config(const Json& record) {
    if (!record.is_object()) return fail("invalid config: expected an object");
    CustomS3UploadConfig config;
    const std::array<std::pair<const char*, std::string*>, 9> texts{{
        {"label", &config.label},
        {"bucket", &config.bucket},
        {"region", &config.region},
        {"authMethod", &config.auth_method},
        {"accessKeyId", &config.access_key_id},
        {"secretAccessKey", &config.secret_access_key},
        {"keyPrefix", &config.key_prefix},
        {"publicBaseUrl", &config.public_base_url},
        {"endpoint", &config.endpoint},
    }};
    auto read = read_text_fields(record, texts);
    if (!read.ok()) return Error{read.error()};
    auto enabled = flag_field(record, "enabled");
    if (!enabled.ok()) return Error{enabled.error()};
    config.enabled = enabled.value();
    return config;
}

// An empty method is not among these names, so it counts as using access keys.
bool s3_auth_is_none(std::string_view method) {
    const std::string name = trimmed_lower(method);
    return name == "none" || name == "public" || name == "anonymous";
}

Status validate_s3_config(const CustomS3UploadConfig& config) {
    if (!config.enabled) return fail("errors.amazon_s3_upload_is_disabled");
    if (trimmed(config.label).empty()) return fail("errors.s3.s3_upload_label_is_required");
    if (trimmed(config.bucket).empty()) return fail("errors.s3_bucket_is_required");
    if (trimmed(config.region).empty()) return fail("errors.s3_region_is_required");
    // Keys are required only when requests are to be signed.
    if (!s3_auth_is_none(config.auth_method)) {
        if (trimmed(config.access_key_id).empty()) return fail("errors.s3_access_key_id_is_required");
        if (trimmed(config.secret_access_key).empty()) return fail("errors.s3_secret_access_key_is_required");
    }
    return Unit{};
}

// Returns either nothing or a prefix ending in "/", ready to be put before a file name: "/shots"
// gives "shots/", and "/" alone gives nothing.
std::string s3_key_prefix(std::string_view key_prefix) {
    const std::string whole = trimmed(key_prefix);
    // This view points into `whole`, which therefore has to stay alive until the copy below.
    std::string_view prefix = whole;
    while (!prefix.empty() && prefix.front() == '/') prefix.remove_prefix(1);
    if (prefix.empty()) return {};
    std::string out(prefix);
    if (out.back() != '/') out.push_back('/');
    return out;
}

// Encodes the pieces between slashes but keeps the slashes: "my shots/a+b.png" gives
// "my%20shots/a%2Bb.png". Empty pieces survive, so "a//b" stays as it is.
std::string s3_encode_key(std::string_view key) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = key.find('/', start);
        // For the last piece `slash` is npos, which substr takes as "up to the end"; subtracting
        // `start` is right only when a slash was found.
        out += percent_encode(key.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) return out;
        out.push_back('/');
        start = slash + 1;
    }
}

Result<S3Target> s3_target(const CustomS3UploadConfig& config, std::string_view key) {
    const std::string encoded = s3_encode_key(key);
    const std::string endpoint = without_trailing_slashes(trimmed(config.endpoint));
    if (endpoint.empty()) {
        // The url member is filled in afterwards because it is made from the other two.
        S3Target target{amazon_host(config), "/" + encoded, ""};
        target.url = "https://" + target.host + target.canonical_path;
        return target;
    }
    // The scheme is taken off before the trailing "/", so "https://" alone leaves no host.
    const std::string written = trimmed(config.endpoint);
    std::string_view rest = written;
    while (rest.starts_with("https://")) rest.remove_prefix(8);
    rest = strip_prefix(rest, "http://");
    // Cuts at the first "/" but keeps a port such as ":9000", which belongs in the signed Host
    // header.
    const std::string host(rest.substr(0, rest.find('/')));
    if (host.empty()) return fail("S3 endpoint is invalid");
    // With an endpoint of its own the bucket goes into the path instead of the host name.
    S3Target target{host, "/" + trimmed(config.bucket) + "/" + encoded, ""};
    target.url = endpoint + target.canonical_path;
    return target;
}

// Leading slashes are taken off the key because one is added in either case. Without a public base
// the address is the object's place on amazon_host.
std::string build_s3_public_url(const CustomS3UploadConfig& config, std::string_view key) {
    std::string_view object = key;
    while (!object.empty() && object.front() == '/') object.remove_prefix(1);
    const std::string base = without_trailing_slashes(trimmed(config.public_base_url));
    if (!base.empty()) return base + "/" + std::string(object);
    return "https://" + amazon_host(config) + "/" + std::string(object);
}

HeaderList signed_put_headers(const CustomS3UploadConfig& config, const S3Target& target,
                              std::span<const std::uint8_t> body, const AmzTime& time) {
    // Hashes the body and leaves the rest to the other overload, which serves callers that already
    // have the hash.
    return signed_put_headers(config, target, sha256_hex(body), time);
}

// Builds the signature in the steps of Signature Version 4: canonical request, string to sign,
// then the signature with the secret key. It does not look at auth_method, so the caller decides
// whether to sign.
HeaderList signed_put_headers(const CustomS3UploadConfig& config, const S3Target& target, std::string_view payload_hash,
                              const AmzTime& time) {
    const std::string region = trimmed(config.region);
    HeaderList headers{
        {"Content-Type", "image/png"},
        {"Host", target.host},
        {"x-amz-content-sha256", std::string(payload_hash)},
        {"x-amz-date", time.amz_date},
    };
    const CanonicalHeaders canonical = canonical_headers(headers);
    const std::string request = canonical_request("PUT", target.canonical_path, canonical, payload_hash);
    const std::string scope = credential_scope(time.date_stamp, region, "s3");
    const std::string signature = sigv4_signature(trimmed(config.secret_access_key), time.date_stamp, region, "s3",
                                                  string_to_sign(time.amz_date, scope, request));
    // Added last because it carries the signature over the headers above and cannot be part of
    // what is signed.
    headers.emplace_back("Authorization",
                         authorization_header(trimmed(config.access_key_id), scope, canonical.signed_names, signature));
    return headers;
}

}  // namespace quillframe
