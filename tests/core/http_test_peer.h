/*
 * Runs a small HTTP/1.1 server on a loopback port inside the test process, so that client code can
 * be tested against scripted replies. A background thread accepts a connection, reads one request,
 * records it, asks the responder for the raw reply bytes and sends them before closing. The
 * request log is shared with the test thread under a mutex, and waits for input keep checking an
 * atomic stop flag. The socket is listening before the thread starts, so the origin can be used as
 * soon as construction returns.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quillframe::test {

/// One request as the peer received it.
struct ReceivedRequest {
    std::string method;
    std::string target;
    std::string head;  // request line and headers, as sent
    std::string body;

    /// The value of a header (name compared without case), or nothing.
    [[nodiscard]] std::optional<std::string> header(const std::string& name) const {
        // Starts at the first CRLF, which skips the request line. The first matching header wins
        // if a name is repeated.
        std::size_t at = head.find("\r\n");
        while (at != std::string::npos && at + 2 < head.size()) {
            const std::size_t end = head.find("\r\n", at + 2);
            const std::string line = head.substr(at + 2, end - at - 2);
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos && equal_names(line.substr(0, colon), name)) {
                const std::size_t start = line.find_first_not_of(' ', colon + 1);
                // A header with nothing but spaces after the colon gives an empty string, which
                // differs from an absent header. Trailing spaces are kept.
                return start == std::string::npos ? std::string() : line.substr(start);
            }
            at = end;
        }
        return std::nullopt;
    }

private:
    static bool equal_names(const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // The casts matter because tolower is undefined for negative values other than EOF,
            // and a plain char may be negative.
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
                return false;
            }
        }
        return true;
    }
};

/// A loopback HTTP/1.1 server for tests: one connection at a time, `Connection: close`. The
/// responder returns the raw response, or nothing to hold the connection open without answering
/// until the peer stops.
class HttpTestPeer {
public:
    using Responder = std::function<std::optional<std::string>(const ReceivedRequest&)>;

    explicit HttpTestPeer(Responder responder) : responder_(std::move(responder)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port was left at zero, so the kernel picks a free one and getsockname reads it back.
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("the HTTP test peer could not listen on loopback");
        }
        port_ = ntohs(address.sin_port);
        // Started last, once port_ is set and the members declared after thread_ exist too.
        thread_ = std::thread([this] { serve(); });
    }
    HttpTestPeer(const HttpTestPeer&) = delete;
    HttpTestPeer& operator=(const HttpTestPeer&) = delete;
    ~HttpTestPeer() {
        // The order matters: the flag ends the polling, the join waits for the thread, and only
        // then is the descriptor that it polls closed.
        stop_ = true;
        thread_.join();
        close(listener_);
    }

    [[nodiscard]] std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

    [[nodiscard]] std::vector<ReceivedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    /// A complete response with a body and any extra header lines ("Name: value\r\n" each).
    static std::string response(int status, const std::string& body, const std::string& extra_headers = "") {
        return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body;
    }

private:
    // Waits in slices of 50 ms so that a stop is noticed soon. A hang-up also counts as readable;
    // the recv that follows then reports it.
    bool readable(int fd) const {
        while (!stop_) {
            pollfd entry{fd, POLLIN, 0};
            if (poll(&entry, 1, 50) > 0) return true;
        }
        return false;
    }

    std::optional<ReceivedRequest> read_request(int fd) const {
        std::string data;
        char buffer[65536];
        std::size_t head_end = std::string::npos;
        std::size_t wanted = 0;
        // With the blank line found at offset 40 and a Content-Length of 5, reading goes on until
        // 40 + 4 + 5 = 49 bytes are there.
        while (head_end == std::string::npos || data.size() < head_end + 4 + wanted) {
            if (!readable(fd)) return std::nullopt;
            const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) return std::nullopt;
            data.append(buffer, static_cast<std::size_t>(got));
            if (head_end == std::string::npos && (head_end = data.find("\r\n\r\n")) != std::string::npos) {
                // The head keeps its last CRLF, which header() needs to find the end of the last
                // line. Without a Content-Length the body counts as empty.
                ReceivedRequest probe{"", "", data.substr(0, head_end + 2), ""};
                wanted = std::stoul(probe.header("Content-Length").value_or("0"));
            }
        }
        ReceivedRequest request;
        request.head = data.substr(0, head_end + 2);
        request.body = data.substr(head_end + 4, wanted);
        const std::size_t space = request.head.find(' ');
        request.method = request.head.substr(0, space);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is 6 - 3 - 1 = 2
        // characters long.
        request.target = request.head.substr(space + 1, request.head.find(' ', space + 1) - space - 1);
        return request;
    }

    void answer(int fd) {
        auto request = read_request(fd);
        if (!request) return;
        {
            // The lock is released before the responder runs, so a responder may call requests()
            // without a deadlock.
            std::lock_guard lock(mutex_);
            requests_.push_back(*request);
        }
        auto reply = responder_(*request);
        if (!reply) {
            char byte = 0;
            // Discards further input until the client closes the connection or the peer stops.
            while (readable(fd) && recv(fd, &byte, 1, 0) > 0) {
            }
            return;
        }
        std::size_t sent = 0;
        while (sent < reply->size()) {
            // send may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a closed
            // connection into an error instead of a SIGPIPE that would end the test process.
            const ssize_t wrote = send(fd, reply->data() + sent, reply->size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) return;
            sent += static_cast<std::size_t>(wrote);
        }
    }

    void serve() {
        while (readable(listener_)) {
            const int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            answer(fd);
            shutdown(fd, SHUT_WR);
            close(fd);
        }
    }

    Responder responder_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
};

}  // namespace quillframe::test
