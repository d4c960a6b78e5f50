/*
 * Splits http and https addresses into an HttpUrl with libcurl's URL parser and puts them back
 * together as text. Absolute addresses and redirect targets both pass through parse_into and
 * read_handle, so the same checks apply to both; a redirect only differs in that its handle
 * already holds the base.
 */
#include "upload/http_url.h"

#include "util/text.h"

#include <curl/curl.h>

#include <memory>

namespace quillframe {

namespace {

struct UrlHandleFree {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleFree>;

// Owns a string allocated by curl, which must be released with curl_free; a copy would free it
// twice.
struct CurlText {
    char* text = nullptr;
    CurlText() = default;
    CurlText(const CurlText&) = delete;
    CurlText& operator=(const CurlText&) = delete;
    ~CurlText() { curl_free(text); }
};

/// One part of a parsed handle; an absent part is empty.
std::string part(CURLU* handle, CURLUPart which) {
    CurlText value;
    if (curl_url_get(handle, which, &value.text, 0) != CURLUE_OK || value.text == nullptr) return {};
    return value.text;
}

Result<HttpUrl> read_handle(CURLU* handle, std::string_view original) {
    HttpUrl url;
    url.scheme = ascii_lower(part(handle, CURLUPART_SCHEME));
    if (url.scheme != "http" && url.scheme != "https") {
        return fail("Only http and https addresses can be fetched: " + std::string(original));
    }
    url.host = ascii_lower(part(handle, CURLUPART_HOST));
    if (url.host.empty()) return fail("The address has no host: " + std::string(original));
    const std::string port = part(handle, CURLUPART_PORT);
    // std::stoi cannot throw here, since curl has already accepted the port as a number of at most
    // 65535.
    if (!port.empty()) url.port = std::stoi(port);
    url.path = part(handle, CURLUPART_PATH);
    if (url.path.empty()) url.path = "/";
    url.query = part(handle, CURLUPART_QUERY);
    url.has_user_info = !part(handle, CURLUPART_USER).empty() || !part(handle, CURLUPART_PASSWORD).empty();
    return url;
}

Result<HttpUrl> parse_into(UrlHandle handle, std::string_view text, unsigned flags) {
    const std::string owned(text);
    // The explicit length 5 is needed because the set starts with a zero byte. The test comes
    // before c_str() is used, as curl would read only up to an embedded zero.
    if (owned.find_first_of(std::string_view("\0\r\n\t ", 5)) != std::string::npos) {
        return fail("The address contains white space or control characters");
    }
    if (curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), flags) != CURLUE_OK) {
        return fail("The address is not valid: " + owned);
    }
    return read_handle(handle.get(), owned);
}

}  // namespace

// User info is left out, and a port appears only when the address named one.
std::string HttpUrl::without_query() const {
    std::string text = scheme + "://" + host;
    if (port != 0) text += ":" + std::to_string(port);
    return text + path;
}

std::string HttpUrl::text() const {
    std::string full = without_query();
    if (!query.empty()) full += "?" + query;
    return full;
}

Result<HttpUrl> parse_http_url(std::string_view text) {
    // The flag lets curl parse schemes it does not support, so read_handle can refuse them with
    // its own message.
    return parse_into(UrlHandle(curl_url()), text, CURLU_NON_SUPPORT_SCHEME);
}

Result<HttpUrl> resolve_http_url(const HttpUrl& base, std::string_view reference) {
    UrlHandle handle(curl_url());
    if (curl_url_set(handle.get(), CURLUPART_URL, base.text().c_str(), 0) != CURLUE_OK) {
        return fail("The address is not valid: " + base.text());
    }
    // Setting a relative reference on a filled handle makes curl resolve it: base path /a/b with
    // reference c gives /a/c.
    return parse_into(std::move(handle), reference, CURLU_NON_SUPPORT_SCHEME);
}

}  // namespace quillframe
