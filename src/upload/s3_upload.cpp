/*
 * Uploads a base64 PNG to an S3 bucket with a single HTTP PUT and returns the object's public URL.
 * Settings, payload, object key, target and headers are worked out in that order, and the first
 * failure ends the run before anything is sent. The payload hash must be complete before signing,
 * because the signature travels in the headers, ahead of the body. Both PUT overloads end in the
 * one that reads from a body source, which checks the URL and the header values before the
 * transfer starts.
 */
#include "upload/s3_upload.h"

#include "imaging/png_payload.h"
#include "upload/aws_sigv4.h"
#include "upload/curl_transfer.h"
#include "upload/remote_file_name.h"
#include "upload/upload_errors.h"

#include <curl/curl.h>

namespace quillframe {

namespace {

// Returning the full byte count tells libcurl the chunk was taken; a smaller count would abort the
// transfer. A reply can arrive in several chunks, hence the append.
std::size_t collect_reply(char* data, std::size_t size, std::size_t count, void* sink) {
    static_cast<std::string*>(sink)->append(data, size * count);
    return size * count;
}

bool header_value_allowed(std::string_view value) {
    // The length 3 is explicit because a view built from the bare literal would end at the NUL and
    // search for two characters only.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

/// The URL must be one libcurl takes as given, with an http or https scheme.
bool url_acceptable(const std::string& url) {
    CURLU* parsed = curl_url();
    if (parsed == nullptr) return false;
    bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    if (ok && curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
        const std::string_view name(scheme);
        ok = name == "http" || name == "https";
        // Freed only after the comparison, since `name` points into this string, which libcurl
        // allocated.
        curl_free(scheme);
    } else {
        ok = false;
    }
    curl_url_cleanup(parsed);
    return ok;
}

}  // namespace

Status send_s3_put(const S3Target& target, const HeaderList& headers, std::span<const std::uint8_t> body,
                   const UploadControl& control) {
    SpanBody source(body);
    return send_s3_put(target, headers, source, control);
}

Status send_s3_put(const S3Target& target, const HeaderList& headers, BodySource& body, const UploadControl& control) {
    if (!url_acceptable(target.url)) return fail("S3 endpoint is invalid");
    // Declared before the transfer so that it outlives it: libcurl keeps a pointer to the header
    // list and does not copy it.
    CurlList header_list;
    for (const auto& [name, value] : headers) {
        if (!header_value_allowed(value)) {
            return fail(upload_error("errors.s3.httpRequestFailed",
                                     {{"error", "the " + name + " header holds a line break or a NUL byte"}}));
        }
        std::string line = name;
        line.append(": ").append(value);
        if (!append_line(header_list, line.c_str())) {
            return fail(upload_error("errors.s3.httpRequestFailed", {{"error", "out of memory"}}));
        }
    }
    // No "Expect: 100-continue" round trip before the body.
    if (!append_line(header_list, "Expect:")) {
        return fail(upload_error("errors.s3.httpRequestFailed", {{"error", "out of memory"}}));
    }

    CurlTransfer transfer(control, body);
    if (!transfer.ready())
        return fail(upload_error("errors.s3.httpRequestFailed", {{"error", "libcurl failed to start"}}));
    std::string reply;
    CURL* h = transfer.handle();
    curl_easy_setopt(h, CURLOPT_URL, target.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect_reply);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
    const CURLcode code = transfer.perform();
    // Tested before the result code, so a cancelled transfer is reported as a cancel and not as a
    // libcurl error.
    if (transfer.cancelled()) return fail(kUploadCancelledKey);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK) {
        // Status 403 with a failed transfer means the refusal arrived but its reply could not be
        // read to the end; status 0 (no response) or 200 counts as a failed request.
        const char* key = status > 0 && (status < 200 || status > 299) ? "errors.s3.responseReadFailed"
                                                                       : "errors.s3.httpRequestFailed";
        return fail(upload_error(key, {{"error", transfer.error_text(code)}}));
    }
    if (status >= 200 && status <= 299) return Unit{};
    return fail(upload_error("errors.s3.uploadFailed", {{"status", status}, {"message", reply}}));
}

Result<std::string> upload_png_via_s3(const CustomS3UploadConfig& config, std::string_view png_base64,
                                      const std::optional<std::string>& filename, const UploadControl& control,
                                      std::int64_t now_millis) {
    auto valid = validate_s3_config(config);
    if (!valid.ok()) return Error{valid.error()};
    // The payload is checked and hashed in one pass and decoded again while it is sent, so the
    // image is never held decoded whole.
    const bool anonymous = s3_auth_is_none(config.auth_method);
    Sha256Stream payload_digest;
    // An anonymous upload still needs this scan, since it also validates the payload; only the
    // hashing is skipped.
    auto payload = scan_png_payload(png_base64, [&](std::span<const std::uint8_t> piece) {
        if (!anonymous) payload_digest.update(piece);
    });
    if (!payload.ok()) return Error{payload.error()};
    auto name = resolve_filename(filename, now_millis);
    if (!name.ok()) return Error{name.error()};
    // A prefix of "/shots" and the name "a.png" give the key "shots/a.png".
    const std::string key = s3_key_prefix(config.key_prefix) + name.value();
    auto target = s3_target(config, key);
    if (!target.ok()) return Error{target.error()};

    HeaderList headers;
    if (anonymous) {
        headers = {{"Content-Type", "image/png"}};
    } else {
        const std::string payload_hash = payload_digest.finish_hex();
        if (payload_hash.empty()) {
            return fail(upload_error("errors.s3.httpRequestFailed", {{"error", "SHA-256 of the image failed"}}));
        }
        // Signing works in whole seconds: 1700000000999 ms becomes 1700000000.
        headers = signed_put_headers(config, target.value(), payload_hash, amz_time(now_millis / 1000));
    }
    Base64Body body(payload.value());
    auto sent = send_s3_put(target.value(), headers, body, control);
    if (!sent.ok()) return Error{sent.error()};
    return build_s3_public_url(config, key);
}

}  // namespace quillframe
