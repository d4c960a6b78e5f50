#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quillframe::test {

/// A helper program (X server, bus daemon, test peer) run for the length of a test. The child's
/// file descriptor `report_fd` is a pipe the test reads lines from; the process is ended with
/// SIGTERM (SIGKILL after two seconds) when this goes away.
class SpawnedProcess {
public:
    static std::unique_ptr<SpawnedProcess> start(const std::vector<std::string>& argv, int report_fd = 1) {
        int fds[2];
        if (::pipe(fds) != 0) return nullptr;
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid < 0) return nullptr;
        if (pid == 0) {
            ::close(fds[0]);
            if (fds[1] != report_fd) {
                ::dup2(fds[1], report_fd);
                ::close(fds[1]);
            }
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        return std::unique_ptr<SpawnedProcess>(new SpawnedProcess(pid, fds[0]));
    }

    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;
    ~SpawnedProcess() {
        ::close(pipe_);
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            ::usleep(10'000);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

    /// The next line the child reports, without its line break; "" on time-out or end of output.
    std::string read_line(std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return {};
            pollfd waiting{pipe_, POLLIN, 0};
            if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return {};
            char chunk[256];
            const ssize_t n = ::read(pipe_, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    [[nodiscard]] pid_t pid() const { return pid_; }

private:
    SpawnedProcess(pid_t pid, int pipe) : pid_(pid), pipe_(pipe) {}

    pid_t pid_;
    int pipe_;
    std::string buffer_;
};

}  // namespace quillframe::test
