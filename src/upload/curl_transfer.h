#pragma once

#include "upload/upload_control.h"
#include "util/base64.h"

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <optional>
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

/// Where the bytes of one upload come from, handed to libcurl piece by piece.
class BodySource {
public:
    virtual ~BodySource() = default;
    /// The whole body's length.
    [[nodiscard]] virtual std::size_t size() const = 0;
    /// Fills `out` from the current position; how many bytes it wrote (0 at the end), or nothing
    /// when the body cannot be read.
    virtual std::optional<std::size_t> read(std::span<std::uint8_t> out) = 0;
    /// Starts again at the first byte.
    virtual void rewind() = 0;
};

/// A body held whole in memory.
class SpanBody : public BodySource {
public:
    explicit SpanBody(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    [[nodiscard]] std::size_t size() const override { return bytes_.size(); }
    std::optional<std::size_t> read(std::span<std::uint8_t> out) override;
    void rewind() override { sent_ = 0; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t sent_ = 0;
};

/// A body decoded from checked Base64 text straight into libcurl's buffer as it is sent, so the
/// bytes are never held whole.
class Base64Body : public BodySource {
public:
    explicit Base64Body(Base64Reader reader) : reader_(reader) {}
    [[nodiscard]] std::size_t size() const override { return reader_.size(); }
    std::optional<std::size_t> read(std::span<std::uint8_t> out) override;
    void rewind() override { reader_.rewind(); }

private:
    Base64Reader reader_;
};

/// One libcurl transfer with the upload's limits and stop switch applied: connect time-out,
/// stall time-out (no progress for the stall time ends it), a cancel check on every progress
/// call, the body as the upload source (read again from its start on each run), and the library's error text kept.
class CurlTransfer {
public:
    CurlTransfer(const UploadControl& control, std::span<const std::uint8_t> body);
    /// The body read from `source`, which must outlive the transfer.
    CurlTransfer(const UploadControl& control, BodySource& source);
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
    void set_up();

    const UploadControl& control_;
    SpanBody held_body_;
    BodySource* body_;
    CurlEasy handle_;
    CurlList connect_to_;
    char error_buffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace quillframe
