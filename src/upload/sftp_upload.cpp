/*
 * Stores a byte buffer as a file on an SSH server through libssh2. Control runs in a fixed order:
 * TCP connect, SSH handshake, host key check, login, SFTP start, creation of the directories, then
 * the write. Each stage needs the one before it, and the first failure ends the run with an error
 * that names its stage or cause. The socket, session and SFTP channel are held by owning objects
 * declared in that order, so they are torn down in reverse while the connection is still open.
 * Cancellation is polled during connect and between writes, and a hook shuts the socket down to
 * end blocking calls.
 */
#include "upload/sftp_upload.h"

#include "upload/upload_errors.h"
#include "util/errno_text.h"

#include <libssh2.h>
#include <libssh2_sftp.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

namespace quillframe {

namespace {

// libssh2's global initialisation is not thread-safe, so call_once lets a single thread run it
// while other uploads wait for it to finish.
void init_libssh2_once() {
    static std::once_flag once;
    std::call_once(once, [] { libssh2_init(0); });
}

std::string session_error(LIBSSH2_SESSION* session) {
    char* message = nullptr;
    // The final 0 leaves the message buffer in the session's ownership: it must not be freed here,
    // and it is copied into a string before a later call can replace it.
    const int code = libssh2_session_last_error(session, &message, nullptr, 0);
    std::string text = message != nullptr && *message != '\0' ? message : "error " + std::to_string(code);
    return text;
}

std::string sftp_error(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp) {
    std::string text = session_error(session);
    // The SFTP status is meaningful only when the session's last error is a protocol error. A
    // refusal by the server for lack of permission then adds " (SFTP status 3)".
    if (libssh2_session_last_errno(session) == LIBSSH2_ERROR_SFTP_PROTOCOL) {
        text += " (SFTP status " + std::to_string(libssh2_sftp_last_error(sftp)) + ")";
    }
    return text;
}

// Sole owner of a file descriptor, closed on destruction. It can be moved but not copied, as two
// owners would close the same descriptor twice. Move assignment swaps, so the descriptor held
// before is closed when the moved-from object dies.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Socket& operator=(Socket&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    [[nodiscard]] int fd() const { return fd_; }

private:
    // -1 means no descriptor is held, and the destructor then closes nothing.
    int fd_ = -1;
};

/// Waits for a non-blocking connect, in short slices so a cancel is seen.
Status await_connect(int fd, std::chrono::milliseconds timeout, const CancelToken& cancel) {
    // A steady clock keeps the deadline right when the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (cancel.cancelled()) return fail(kUploadCancelledKey);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return fail("Connection timed out");
        pollfd waiting{fd, POLLOUT, 0};
        // With 250 ms left and no answer, the polls last about 100, 100 and 50 ms, and the cancel
        // token is read before each one.
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        if (ready < 0 && errno != EINTR) return errno_failure(errno);
        // Reached when a slice ran out or a signal interrupted the poll; both go back to the
        // cancel and deadline checks.
        if (ready <= 0) continue;
        // A refused connection also ends the poll, so readiness alone does not mean success.
        // SO_ERROR holds the real outcome, with 0 for connected.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) return errno_failure(error);
        return Unit{};
    }
}

/// Tries each address the host resolves to, in turn; the socket is left blocking.
Result<Socket> connect_tcp(const RemoteTarget& target, const UploadControl& control) {
    addrinfo hints{};
    // Accepts both IPv4 and IPv6 addresses.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(target.port);
    const int resolved = ::getaddrinfo(target.host.c_str(), port.c_str(), &hints, &found);
    // getaddrinfo has its own error codes, which need gai_strerror and not the errno texts.
    if (resolved != 0) return fail(::gai_strerror(resolved));
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    std::string last_error = "no address";
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        // The socket belongs to one pass of the loop, so each `continue` below closes it before
        // the next address is tried.
        Socket socket(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (socket.fd() < 0) {
            last_error = errno_text(errno);
            continue;
        }
        // EINPROGRESS is the normal answer of a non-blocking connect that is still under way.
        if (::connect(socket.fd(), a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            last_error = errno_text(errno);
            continue;
        }
        // The timeout applies to each address separately: two silent addresses at 10 s each take
        // about 20 s to fail.
        auto connected = await_connect(socket.fd(), control.connect_timeout, *control.cancel);
        if (!connected.ok()) {
            // A cancel ends the whole search, while other failures are remembered and the next
            // address gets its turn.
            if (connected.error() == kUploadCancelledKey) return Error{connected.error()};
            last_error = connected.error();
            continue;
        }
        // The flags are read first so that only O_NONBLOCK is cleared and the others stay set.
        const int flags = ::fcntl(socket.fd(), F_GETFL);
        ::fcntl(socket.fd(), F_SETFL, flags & ~O_NONBLOCK);
        return socket;
    }
    return fail(last_error);
}

// Disconnecting sends a message to the server, so it comes before the free and needs the socket
// still open.
struct SessionDeleter {
    void operator()(LIBSSH2_SESSION* session) const {
        libssh2_session_disconnect(session, "done");
        libssh2_session_free(session);
    }
};
using Session = std::unique_ptr<LIBSSH2_SESSION, SessionDeleter>;

// Shutting SFTP down uses the session it was opened on, so this handle must be released before the
// session.
struct SftpDeleter {
    void operator()(LIBSSH2_SFTP* sftp) const { libssh2_sftp_shutdown(sftp); }
};
using Sftp = std::unique_ptr<LIBSSH2_SFTP, SftpDeleter>;

struct AgentDeleter {
    void operator()(LIBSSH2_AGENT* agent) const {
        libssh2_agent_disconnect(agent);
        libssh2_agent_free(agent);
    }
};
using Agent = std::unique_ptr<LIBSSH2_AGENT, AgentDeleter>;

// Offers the agent's identities to the server one after another until one is accepted. If none is,
// the error of the last attempt is returned, or the initial text when the agent listed nothing.
Status agent_login(LIBSSH2_SESSION* session, const std::string& user) {
    Agent agent(libssh2_agent_init(session));
    if (!agent) return fail(session_error(session));
    if (libssh2_agent_connect(agent.get()) != 0) return fail(session_error(session));
    if (libssh2_agent_list_identities(agent.get()) != 0) return fail(session_error(session));
    libssh2_agent_publickey* identity = nullptr;
    // A null `previous` asks for the first identity; passing the last one back steps to its
    // successor. The entries belong to the agent and are not freed here.
    libssh2_agent_publickey* previous = nullptr;
    std::string last_error = "the agent holds no identity";
    while (libssh2_agent_get_identity(agent.get(), &identity, previous) == 0) {
        if (libssh2_agent_userauth(agent.get(), user.c_str(), identity) == 0) return Unit{};
        last_error = session_error(session);
        previous = identity;
    }
    return fail(last_error);
}

Status authenticate(LIBSSH2_SESSION* session, const RemoteTarget& target) {
    const auto user_length = static_cast<unsigned int>(target.username.size());
    switch (target.auth) {
        case SshAuthMethod::PrivateKey: {
            const char* passphrase =
                target.private_key_passphrase.empty() ? nullptr : target.private_key_passphrase.c_str();
            // The null public key path makes libssh2 derive the public key from the private key
            // file.
            if (libssh2_userauth_publickey_fromfile_ex(session, target.username.c_str(), user_length, nullptr,
                                                       target.private_key_path.c_str(), passphrase) != 0) {
                return fail(upload_error("errors.upload.sftpPrivateKeyFailed", {{"error", session_error(session)}}));
            }
            break;
        }
        case SshAuthMethod::Agent: {
            auto done = agent_login(session, target.username);
            if (!done.ok()) return fail(upload_error("errors.upload.sshAgentFailed", {{"error", done.error()}}));
            break;
        }
        case SshAuthMethod::Password:
            if (libssh2_userauth_password_ex(session, target.username.c_str(), user_length, target.password.c_str(),
                                             static_cast<unsigned int>(target.password.size()), nullptr) != 0) {
                return fail(upload_error("errors.upload.sftpPasswordFailed", {{"error", session_error(session)}}));
            }
            break;
    }
    // Success is confirmed by the session itself, which also catches an `auth` value that matched
    // no case above.
    if (libssh2_userauth_authenticated(session) == 0) return fail("errors.upload.sftp_authentication_failed");
    return Unit{};
}

// Parents come before children, because SFTP's mkdir creates one level at a time. An empty remote
// path gives no steps and succeeds at once.
Status make_directories(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp, std::string_view remote_path) {
    for (const auto& step : sftp_directory_steps(remote_path)) {
        LIBSSH2_SFTP_ATTRIBUTES attributes{};
        if (libssh2_sftp_stat_ex(sftp, step.c_str(), static_cast<unsigned int>(step.size()), LIBSSH2_SFTP_STAT,
                                 &attributes) == 0) {
            continue;
        }
        // Runs after any failed stat, not only for a missing directory, so the error reported is
        // the one from mkdir.
        if (libssh2_sftp_mkdir_ex(sftp, step.c_str(), static_cast<unsigned int>(step.size()), 0755) != 0) {
            return fail("Failed to create remote directory " + step + ": " + sftp_error(session, sftp));
        }
    }
    return Unit{};
}

/// Bytes handed to one SFTP write: enough for libssh2 to keep several packets in flight, small
/// enough that it does not queue the whole image before the first acknowledgement.
constexpr std::size_t kSftpWriteChunk = std::size_t{256} * 1024;

// Creates the file or truncates an existing one, so an upload under the same name replaces the old
// content. Empty input still creates an empty file.
Status write_file(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp, const std::string& path,
                  std::span<const std::uint8_t> bytes, const CancelToken& cancel) {
    LIBSSH2_SFTP_HANDLE* file =
        libssh2_sftp_open_ex(sftp, path.c_str(), static_cast<unsigned int>(path.size()),
                             LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_TRUNC, 0644, LIBSSH2_SFTP_OPENFILE);
    if (file == nullptr) {
        return fail(upload_error("errors.upload.openRemoteFailed", {{"error", sftp_error(session, sftp)}}));
    }
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (cancel.cancelled()) {
            libssh2_sftp_close_handle(file);
            return fail(kUploadCancelledKey);
        }
        // A write may accept fewer bytes than offered, so the offset moves by `n`. If all is
        // accepted, 600 KiB goes out as 256, 256 and 88 KiB.
        const ssize_t n = libssh2_sftp_write(file, reinterpret_cast<const char*>(bytes.data() + sent),
                                             std::min(bytes.size() - sent, kSftpWriteChunk));
        if (n < 0) {
            // The text is fetched before the close, which could replace the session's last error.
            const std::string error = sftp_error(session, sftp);
            libssh2_sftp_close_handle(file);
            return fail(upload_error("errors.upload.uploadFileFailed", {{"error", error}}));
        }
        sent += static_cast<std::size_t>(n);
    }
    // The close is checked too: the upload counts as done only once the server has confirmed it.
    if (libssh2_sftp_close_handle(file) != 0) {
        return fail(upload_error("errors.upload.uploadFileFailed", {{"error", sftp_error(session, sftp)}}));
    }
    return Unit{};
}

Status run_sftp(const RemoteTarget& target, std::span<const std::uint8_t> bytes, std::string_view name,
                const UploadControl& control, const KnownHostsFiles& known_hosts) {
    init_libssh2_once();
    auto socket = connect_tcp(target, control);
    if (!socket.ok()) {
        if (socket.error() == kUploadCancelledKey) return Error{socket.error()};
        return fail(upload_error("errors.upload.sftpConnectFailed", {{"error", socket.error()}}));
    }
    const int fd = socket.value().fd();
    // A cancel wakes whatever libssh2 is blocked on by shutting the connection down.
    auto hook = control.cancel->on_cancel([fd] { ::shutdown(fd, SHUT_RDWR); });

    Session session(libssh2_session_init());
    if (!session) return fail(upload_error("errors.upload.sftpSessionFailed", {{"error", "out of memory"}}));
    libssh2_session_set_blocking(session.get(), 1);
    // The handshake gets the longer of the two limits: with 30 s to connect and 10 s for a stall
    // it may wait 30 s, and later calls 10 s.
    const auto wait = std::max(control.connect_timeout, control.stall_timeout);
    libssh2_session_set_timeout(session.get(), static_cast<long>(wait.count()));
    if (libssh2_session_handshake(session.get(), fd) != 0) {
        return fail(upload_error("errors.upload.sftpHandshakeFailed", {{"error", session_error(session.get())}}));
    }
    libssh2_session_set_timeout(session.get(), static_cast<long>(control.stall_timeout.count()));
    // Must come before authentication, so that no password is sent to a server whose key was
    // rejected.
    if (auto checked = check_host_key(session.get(), target.host, target.port, known_hosts); !checked.ok()) {
        return checked;
    }
    if (auto signed_in = authenticate(session.get(), target); !signed_in.ok()) return signed_in;

    Sftp sftp(libssh2_sftp_init(session.get()));
    if (!sftp) return fail(upload_error("errors.upload.sftpInitFailed", {{"error", session_error(session.get())}}));
    if (auto made = make_directories(session.get(), sftp.get(), target.remote_path); !made.ok()) return made;
    return write_file(session.get(), sftp.get(), sftp_remote_file(target.remote_path, name), bytes, *control.cancel);
}

}  // namespace

std::vector<std::string> sftp_directory_steps(std::string_view remote_path) {
    std::vector<std::string> steps;
    std::string running;
    if (remote_path.starts_with('/')) {
        running = "/";
        steps.push_back(running);
    }
    std::size_t start = 0;
    // The `<=` admits a last pass at the very end: after a trailing slash the remaining piece is
    // empty, adds no step, and the loop stops.
    while (start <= remote_path.size()) {
        const std::size_t slash = remote_path.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? remote_path.size() : slash;
        if (end > start) {
            // Once `running` is "/" no second slash is added, so "srv" gives "/srv" and not
            // "//srv".
            if (!running.empty() && running.back() != '/') running += "/";
            running += remote_path.substr(start, end - start);
            steps.push_back(running);
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return steps;
}

std::string sftp_remote_file(std::string_view remote_path, std::string_view name) {
    std::string path(remote_path);
    // "/srv/img" and "/srv/img/" both give "/srv/img/a.png"; an empty directory gives the bare
    // "a.png", a relative path.
    if (!path.empty() && path.back() != '/') path += "/";
    return path + std::string(name);
}

Status upload_via_sftp(const RemoteTarget& target, std::span<const std::uint8_t> bytes, std::string_view name,
                       const UploadControl& control, const KnownHostsFiles& known_hosts) {
    auto outcome = run_sftp(target, bytes, name, control, known_hosts);
    // The shutdown done by the cancel hook surfaces as some libssh2 error, so a failure after a
    // cancel is reported as the cancel. An upload that finished anyway stays a success.
    if (!outcome.ok() && control.cancel->cancelled()) return fail(kUploadCancelledKey);
    return outcome;
}

}  // namespace quillframe
