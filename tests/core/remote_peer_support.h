#pragma once

// Helpers for the upload tests that run real servers on loopback: shell steps, free ports, a
// throwaway system user, and a listener that accepts connections and never answers.

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace quillframe::test {

/// Runs a shell command; its standard output, or nullopt-like "" with a test failure on error.
inline std::string shell(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "could not run: " << command;
        return output;
    }
    char buffer[512];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = ::pclose(pipe);
    if (status != 0) ADD_FAILURE() << "command failed (" << status << "): " << command << "\n" << output;
    return output;
}

/// A test CA (ca.pem) and a server certificate signed by it (server.pem, server.key) for the
/// subject names given in `san` ("IP:127.0.0.1,DNS:localhost"), written into `dir`.
inline void make_test_certificates(const ScratchDir& dir, const std::string& san) {
    shell("cd '" + dir.path().string() +
          "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
          "-subj '/CN=Quillframe test CA' 2>&1 && openssl req -newkey rsa:2048 -nodes -keyout server.key "
          "-out server.csr -subj '/CN=quillframe-test-server' 2>&1 && printf 'subjectAltName=" +
          san +
          "\\n' > san.ext && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
          "-out server.pem -days 2 -extfile san.ext 2>&1");
}

/// A TCP port on 127.0.0.1 that was free a moment ago.
inline int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

/// Servers that need a real account (sshd, vsftpd) run as root in CI; elsewhere they cannot.
inline bool can_run_system_servers() {
    return ::geteuid() == 0;
}

/// A system user made for one test and removed afterwards, with its home in a scratch folder.
class ThrowawayUser {
public:
    ThrowawayUser(const std::filesystem::path& home, const std::string& password)
        : name_("qfup" + std::to_string(::getpid()) + "x" + std::to_string(counter()++)), home_(home) {
        std::filesystem::create_directories(home);
        shell("useradd -M -d '" + home.string() + "' -s /bin/bash " + name_ + " 2>&1");
        shell("echo '" + name_ + ":" + password + "' | chpasswd 2>&1");
        shell("chown " + name_ + " '" + home.string() + "' && chmod 755 '" + home.string() + "'");
    }
    ThrowawayUser(const ThrowawayUser&) = delete;
    ThrowawayUser& operator=(const ThrowawayUser&) = delete;
    ~ThrowawayUser() { static_cast<void>(std::system(("userdel " + name_ + " >/dev/null 2>&1").c_str())); }

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::filesystem::path& home() const { return home_; }

private:
    static std::atomic<int>& counter() {
        static std::atomic<int> value{0};
        return value;
    }
    std::string name_;
    std::filesystem::path home_;
};

/// A server that accepts TCP connections and never sends a byte: the stand-in for a server that
/// stopped answering.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 8);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    ~SilentServer() { ::close(fd_); }

    [[nodiscard]] int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace quillframe::test
