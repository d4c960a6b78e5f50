#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillframe {

/// Lets another thread stop one running transfer. A stop action (shutting a socket down) wakes a
/// transfer blocked in the network; transfers that poll check `cancelled()` as well.
class CancelToken {
public:
    void cancel();
    [[nodiscard]] bool cancelled() const { return cancelled_.load(); }

    /// Runs `action` on cancel, or at once when already cancelled. Cleared by the returned guard.
    class Hook;
    Hook on_cancel(std::function<void()> action);

private:
    void clear_action();

    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::function<void()> action_;
};

class CancelToken::Hook {
public:
    explicit Hook(CancelToken* token) : token_(token) {}
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;
    ~Hook() {
        if (token_ != nullptr) token_->clear_action();
    }

private:
    CancelToken* token_;
};

/// The limits and the stop switch of one transfer.
struct UploadControl {
    /// Longest wait for the TCP connection (and, on SSH, each step of the handshake).
    std::chrono::milliseconds connect_timeout{std::chrono::seconds(20)};
    /// Longest time the server may leave the transfer without progress.
    std::chrono::milliseconds stall_timeout{std::chrono::seconds(30)};
    /// A CA bundle that replaces the system's trusted roots for TLS (automation only).
    std::optional<std::string> ca_file;
    /// libcurl CONNECT_TO lines ("host:port:connect-host:connect-port"): where a named server is
    /// really reached. Empty in the app; tests use it to reach a loopback peer under a public name.
    std::vector<std::string> connect_to;
    std::shared_ptr<CancelToken> cancel = std::make_shared<CancelToken>();
};

/// The transfers that run now, by the id the page gave them, so `cancel_remote_upload` can find
/// them. Uploads without an id are not listed and cannot be cancelled.
class RunningUploads {
public:
    void add(const std::string& id, std::shared_ptr<CancelToken> token);
    void remove(const std::string& id, const CancelToken* token);
    /// True when an upload with this id was running and has been told to stop.
    bool cancel(const std::string& id);

private:
    std::mutex mutex_;
    std::multimap<std::string, std::shared_ptr<CancelToken>> running_;
};

/// The error of a transfer stopped by the user.
inline constexpr const char* kUploadCancelledKey = "errors.upload.cancelled";

}  // namespace quillframe
