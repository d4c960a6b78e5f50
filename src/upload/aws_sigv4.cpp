/*
 * Computes AWS Signature Version 4 request signatures with OpenSSL's SHA-256 and HMAC. The pieces
 * feed one another: normalised headers join method, path and payload hash in the canonical
 * request, its hash goes into the string to sign, and a key derived from the secret signs that.
 * Date stamp, region and service must be the same in the scope and in the key derivation, or the
 * receiver computes a different signature. A separate stream class hashes data that arrives in
 * pieces.
 */
#include "upload/aws_sigv4.h"

#include "upload/config_fields.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

namespace quillframe {

namespace {

std::string to_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0f]);
    }
    return out;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return to_hex(std::span(digest.data(), length));
}

// Keeps the OpenSSL state out of the header. ok turns false on the first failure, and later
// updates then do nothing. digest must stay declared before ok, whose initialiser uses it.
struct Sha256Stream::Context {
    struct Deleter {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Deleter> digest{EVP_MD_CTX_new()};
    bool ok = digest != nullptr && EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) == 1;
};

Sha256Stream::Sha256Stream() : context_(std::make_unique<Context>()) {}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::update(std::span<const std::uint8_t> bytes) {
    if (context_->ok) context_->ok = EVP_DigestUpdate(context_->digest.get(), bytes.data(), bytes.size()) == 1;
}

// Returns an empty string if an earlier step failed or the digest was already taken; success
// clears ok, so the stream cannot be reused.
std::string Sha256Stream::finish_hex() {
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!context_->ok || EVP_DigestFinal_ex(context_->digest.get(), digest.data(), &length) != 1) return {};
    context_->ok = false;
    return to_hex(std::span(digest.data(), length));
}

std::string sha256_hex(std::string_view text) {
    return sha256_hex(bytes_of(text));
}

std::array<std::uint8_t, 32> hmac_sha256(std::span<const std::uint8_t> key, std::string_view message) {
    std::array<std::uint8_t, 32> out{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), out.data(), &length);
    return out;
}

AmzTime amz_time(std::time_t utc_seconds) {
    std::tm parts{};
    // gmtime_r splits the time in UTC, as the literal Z in the text claims, and writes to a local
    // tm, so threads do not share a buffer.
    gmtime_r(&utc_seconds, &parts);
    char date[32];
    char stamp[16];
    std::strftime(date, sizeof date, "%Y%m%dT%H%M%SZ", &parts);
    std::strftime(stamp, sizeof stamp, "%Y%m%d", &parts);
    return {date, stamp};
}

CanonicalHeaders canonical_headers(const HeaderList& headers) {
    HeaderList sorted;
    sorted.reserve(headers.size());
    for (const auto& [name, value] : headers) sorted.emplace_back(lower_ascii(name), trimmed(value));
    // Sorting follows lower-casing, so the order is that of the final names; equal names keep the
    // order given. Headers X-Amz-Date " t " and Host "h" give the lines "host:h\nx-amz-date:t\n"
    // and the names "host;x-amz-date".
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    CanonicalHeaders out;
    for (const auto& [name, value] : sorted) {
        out.lines.append(name).append(":").append(value).append("\n");
        if (!out.signed_names.empty()) out.signed_names += ";";
        out.signed_names += name;
    }
    return out;
}

std::string canonical_request(std::string_view method, std::string_view canonical_path, const CanonicalHeaders& headers,
                              std::string_view payload_hash) {
    std::string out(method);
    out += "\n";
    out += canonical_path;
    // The second line feed stands for the empty query line, so a request with query parameters
    // cannot be expressed here. The path is copied as given and must arrive already encoded.
    out += "\n\n";
    out += headers.lines;
    // The header lines already end in a line feed, so this one makes the blank line that closes
    // the block.
    out += "\n";
    out += headers.signed_names;
    out += "\n";
    out += payload_hash;
    return out;
}

std::string credential_scope(std::string_view date_stamp, std::string_view region, std::string_view service) {
    return std::string(date_stamp) + "/" + std::string(region) + "/" + std::string(service) + "/aws4_request";
}

std::string string_to_sign(std::string_view amz_date, std::string_view scope, std::string_view canonical_request) {
    return "AWS4-HMAC-SHA256\n" + std::string(amz_date) + "\n" + std::string(scope) + "\n" +
           sha256_hex(canonical_request);
}

std::string sigv4_signature(std::string_view secret_access_key, std::string_view date_stamp, std::string_view region,
                            std::string_view service, std::string_view string_to_sign) {
    // Each HMAC result keys the next one, narrowing the key to one day, region and service; the
    // order is fixed, and changing a step alters the signature.
    const std::string first_key = "AWS4" + std::string(secret_access_key);
    const auto k_date = hmac_sha256(bytes_of(first_key), date_stamp);
    const auto k_region = hmac_sha256(k_date, region);
    const auto k_service = hmac_sha256(k_region, service);
    const auto k_signing = hmac_sha256(k_service, "aws4_request");
    const auto signature = hmac_sha256(k_signing, string_to_sign);
    return to_hex(signature);
}

std::string authorization_header(std::string_view access_key_id, std::string_view scope, std::string_view signed_names,
                                 std::string_view signature) {
    return "AWS4-HMAC-SHA256 Credential=" + std::string(access_key_id) + "/" + std::string(scope) +
           ", SignedHeaders=" + std::string(signed_names) + ", Signature=" + std::string(signature);
}

}  // namespace quillframe
