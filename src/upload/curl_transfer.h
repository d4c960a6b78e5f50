#pragma once

#include "upload/upload_control.h"

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quillframe {

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

/// Appends a line to a libcurl list; false (the list unchanged) when memory ran out.
bool append_line(CurlList& list, const char* line);

/// The body of one upload, handed to libcurl piece by piece.
struct UploadBody {
    std::span<const std::uint8_t> bytes;
    std::size_t sent = 0;
};

/// One libcurl transfer with the upload's limits and stop switch applied: connect time-out,
/// stall time-out (no progress for the stall time ends it), a cancel check on every progress
/// call, the body as the upload source, and the library's error text kept.
class CurlTransfer {
public:
    CurlTransfer(const UploadControl& control, std::span<const std::uint8_t> body);
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    [[nodiscard]] bool ready() const { return handle_ != nullptr; }
    [[nodiscard]] CURL* handle() const { return handle_.get(); }

    /// Runs the transfer; the result code of curl_easy_perform.
    CURLcode perform();
    /// The library's sentence for the last failure.
    [[nodiscard]] std::string error_text(CURLcode code) const;
    [[nodiscard]] bool cancelled() const { return control_.cancel->cancelled(); }

private:
    const UploadControl& control_;
    UploadBody body_;
    CurlEasy handle_;
    CurlList connect_to_;
    char error_buffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace quillframe
