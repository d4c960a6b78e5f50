/*
 * Sets up and runs one libcurl upload whose bytes are pulled through a BodySource. Construction
 * applies the limits, the cancel check and the body; a caller then tests ready(), adds its own
 * options through handle() and calls perform(). During the run libcurl calls back into read_body
 * for bytes and check_cancel for the stop switch. The control, and the bytes or source passed in,
 * must outlive the transfer.
 */
#include "upload/curl_transfer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace quillframe {

namespace {

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returning 0 ends the body; a failed read returns the abort code, so libcurl stops instead of
// sending a short body.
std::size_t read_body(char* buffer, std::size_t size, std::size_t count, void* data) {
    auto* body = static_cast<BodySource*>(data);
    auto read = body->read(std::span(reinterpret_cast<std::uint8_t*>(buffer), size * count));
    return read.has_value() ? *read : CURL_READFUNC_ABORT;
}

int check_cancel(void* data, curl_off_t /*dltotal*/, curl_off_t /*dlnow*/, curl_off_t /*ultotal*/,
                 curl_off_t /*ulnow*/) {
    return static_cast<const CancelToken*>(data)->cancelled() ? 1 : 0;
}

// Rounds up and never returns 0, which would switch libcurl's low-speed check off: 1500 ms gives
// 2, 0 ms gives 1.
long whole_seconds(std::chrono::milliseconds span) {
    return std::max<long>(1, static_cast<long>((span.count() + 999) / 1000));
}

}  // namespace

bool append_line(CurlList& list, const char* line) {
    curl_slist* grown = curl_slist_append(list.get(), line);
    if (grown == nullptr) return false;
    // For a list that already has lines, libcurl returns the head held here, so it is released
    // first; reset() would otherwise free the list just grown.
    static_cast<void>(list.release());
    list.reset(grown);
    return true;
}

std::optional<std::size_t> SpanBody::read(std::span<std::uint8_t> out) {
    // sent_ never passes the size, so a 10-byte body read through a 4-byte buffer gives 4, 4, 2,
    // then 0.
    const std::size_t n = std::min(bytes_.size() - sent_, out.size());
    std::memcpy(out.data(), bytes_.data() + sent_, n);
    sent_ += n;
    return n;
}

std::optional<std::size_t> Base64Body::read(std::span<std::uint8_t> out) {
    auto read = reader_.read(out);
    if (!read.ok()) return std::nullopt;
    return read.value();
}

CurlTransfer::CurlTransfer(const UploadControl& control, std::span<const std::uint8_t> body)
    : control_(control), held_body_(body), body_(&held_body_) {
    set_up();
}

CurlTransfer::CurlTransfer(const UploadControl& control, BodySource& source)
    : control_(control), held_body_({}), body_(&source) {
    set_up();
}

void CurlTransfer::set_up() {
    init_curl_once();
    handle_.reset(curl_easy_init());
    if (!handle_) return;
    CURL* h = handle_.get();
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer_);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(control_.connect_timeout.count()));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, whole_seconds(control_.stall_timeout));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, whole_seconds(control_.stall_timeout));
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, check_cancel);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, control_.cancel.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, read_body);
    curl_easy_setopt(h, CURLOPT_READDATA, body_);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body_->size()));
    if (control_.ca_file.has_value()) curl_easy_setopt(h, CURLOPT_CAINFO, control_.ca_file->c_str());
    for (const auto& line : control_.connect_to) append_line(connect_to_, line.c_str());
    // libcurl keeps only the pointer to this list, which is why the list is a member.
    if (connect_to_) curl_easy_setopt(h, CURLOPT_CONNECT_TO, connect_to_.get());
}

CURLcode CurlTransfer::perform() {
    body_->rewind();
    // libcurl does not fill the buffer on every failure, so text from an earlier run could
    // otherwise be reported.
    error_buffer_[0] = '\0';
    return curl_easy_perform(handle_.get());
}

std::string CurlTransfer::error_text(CURLcode code) const {
    if (error_buffer_[0] != '\0') return error_buffer_;
    return curl_easy_strerror(code);
}

}  // namespace quillframe
