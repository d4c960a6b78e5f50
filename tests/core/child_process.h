#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace quillframe::test {

/// What a forked child reported: its process id, the text it wrote back and how it ended.
struct ChildReport {
    pid_t pid = -1;
    std::string text;
    int status = 0;

    [[nodiscard]] bool exited_with(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
    [[nodiscard]] bool killed_by(int signal) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }
};

inline void write_all_to(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

inline std::string read_all_from(int fd) {
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

/// Runs `body` in a forked child, so process-wide state it changes (the held instance lock, the
/// teardown flag) never leaks into the test process. The child sends back what `body` returns and
/// leaves with _exit(0), unless `body` ends the process itself.
inline ChildReport run_in_child(const std::function<std::string()>& body) {
    ChildReport report;
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe() failed";
        return report;
    }
    // Buffered output would otherwise be written twice if the child leaves through exit().
    std::fflush(nullptr);
    report.pid = ::fork();
    if (report.pid < 0) {
        ADD_FAILURE() << "fork() failed";
        ::close(fds[0]);
        ::close(fds[1]);
        return report;
    }
    if (report.pid == 0) {
        ::close(fds[0]);
        const std::string text = body();
        write_all_to(fds[1], text);
        ::_exit(0);
    }
    ::close(fds[1]);
    report.text = read_all_from(fds[0]);
    ::close(fds[0]);
    ::waitpid(report.pid, &report.status, 0);
    return report;
}

}  // namespace quillframe::test
