/*
 * Decides whether the key an SSH server presented may be accepted, using known_hosts files in
 * OpenSSH format. The key is looked up in the user's file and in the application's own file: a
 * conflicting entry in either one rejects it, and a match accepts it. A host without a match is
 * accepted on first contact and written to the application's file, while the user's file is only
 * read. The session must have completed its handshake, since the key comes from there.
 */
#include "upload/ssh_known_hosts.h"

#include "storage/app_paths.h"
#include "upload/upload_errors.h"
#include "util/base64.h"
#include "util/env.h"

#include <memory>
#include <system_error>

namespace quillframe {

namespace {

struct KnownHostsDeleter {
    void operator()(LIBSSH2_KNOWNHOSTS* hosts) const { libssh2_knownhost_free(hosts); }
};
using KnownHosts = std::unique_ptr<LIBSSH2_KNOWNHOSTS, KnownHostsDeleter>;

// libssh2 numbers a session's key types differently from the key bits of its known-hosts calls, so
// the value has to be translated before a lookup or an add.
int key_type_mask(int host_key_type) {
    switch (host_key_type) {
        case LIBSSH2_HOSTKEY_TYPE_RSA:
            return LIBSSH2_KNOWNHOST_KEY_SSHRSA;
        case LIBSSH2_HOSTKEY_TYPE_DSS:
            return LIBSSH2_KNOWNHOST_KEY_SSHDSS;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_256:
            return LIBSSH2_KNOWNHOST_KEY_ECDSA_256;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_384:
            return LIBSSH2_KNOWNHOST_KEY_ECDSA_384;
        case LIBSSH2_HOSTKEY_TYPE_ECDSA_521:
            return LIBSSH2_KNOWNHOST_KEY_ECDSA_521;
        case LIBSSH2_HOSTKEY_TYPE_ED25519:
            return LIBSSH2_KNOWNHOST_KEY_ED25519;
        default:
            return LIBSSH2_KNOWNHOST_KEY_UNKNOWN;
    }
}

/// The host as known_hosts files name it: "[host]:port" unless the port is 22.
std::string host_entry_name(std::string_view host, int port) {
    // Port 2222 gives "[host]:2222", port 22 plain "host".
    if (port == 22) return std::string(host);
    return "[" + std::string(host) + "]:" + std::to_string(port);
}

std::string session_error(LIBSSH2_SESSION* session) {
    char* message = nullptr;
    libssh2_session_last_error(session, &message, nullptr, 0);
    return message != nullptr ? message : "unknown error";
}

// `data` points into memory owned by the session, so a HostKey must not outlive it.
struct HostKey {
    const char* data = nullptr;
    std::size_t length = 0;
    int type_mask = 0;
};

/// The outcome of looking the key up in one file: a missing or unreadable file knows nothing.
int lookup(LIBSSH2_SESSION* session, const std::filesystem::path& file, std::string_view host, int port,
           const HostKey& key) {
    if (file.empty()) return LIBSSH2_KNOWNHOST_CHECK_NOTFOUND;
    KnownHosts hosts(libssh2_knownhost_init(session));
    if (!hosts) return LIBSSH2_KNOWNHOST_CHECK_NOTFOUND;
    std::error_code missing;
    // The error_code overload reports a failed check as false and does not throw.
    if (!std::filesystem::exists(file, missing)) return LIBSSH2_KNOWNHOST_CHECK_NOTFOUND;
    libssh2_knownhost_readfile(hosts.get(), file.c_str(), LIBSSH2_KNOWNHOST_FILE_OPENSSH);
    const std::string name(host);
    // The bare host and the port are passed separately because libssh2 builds the "[host]:port"
    // form itself here; `record` has to write it out.
    return libssh2_knownhost_checkp(hosts.get(), name.c_str(), port, key.data, key.length,
                                    LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | key.type_mask,
                                    nullptr);
}

Status record(LIBSSH2_SESSION* session, const std::filesystem::path& file, std::string_view host, int port,
              const HostKey& key) {
    // With no path there is nowhere to keep the key, and that counts as success.
    if (file.empty()) return Unit{};
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    KnownHosts hosts(libssh2_knownhost_init(session));
    if (!hosts) return fail("could not keep the host key: out of memory");
    // Existing entries are loaded first because the write below replaces the whole file with the
    // collection; without this, the other hosts would be lost.
    if (std::filesystem::exists(file, error)) {
        // A negative result is an error, otherwise it is the number of entries read. Stopping here
        // keeps a file that could not be parsed from being overwritten.
        if (libssh2_knownhost_readfile(hosts.get(), file.c_str(), LIBSSH2_KNOWNHOST_FILE_OPENSSH) < 0) {
            return fail("could not read " + file.string() + ": " + session_error(session));
        }
    }
    const std::string name = host_entry_name(host, port);
    if (libssh2_knownhost_addc(hosts.get(), name.c_str(), nullptr, key.data, key.length, nullptr, 0,
                               LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | key.type_mask,
                               nullptr) != 0) {
        return fail("could not keep the host key: " + session_error(session));
    }
    if (libssh2_knownhost_writefile(hosts.get(), file.c_str(), LIBSSH2_KNOWNHOST_FILE_OPENSSH) != 0) {
        return fail("could not write " + file.string() + ": " + session_error(session));
    }
    return Unit{};
}

}  // namespace

KnownHostsFiles default_known_hosts_files() {
    // Either path stays empty when its base directory is unknown, and `lookup` and `record` skip
    // empty paths.
    KnownHostsFiles files;
    if (auto home = env_utf8("HOME"); home.has_value() && !home->empty()) {
        files.user_file = std::filesystem::path(*home) / ".ssh" / "known_hosts";
    }
    if (auto dir = quillframe_app_data_dir(); dir.has_value()) files.app_file = *dir / "known_hosts";
    return files;
}

std::string host_key_fingerprint(LIBSSH2_SESSION* session) {
    const char* hash = libssh2_hostkey_hash(session, LIBSSH2_HOSTKEY_HASH_SHA256);
    if (hash == nullptr) return "SHA256:?";
    // The hash is 32 raw bytes without a terminator, so the length is given. Base64 turns them
    // into 44 characters, and dropping the one "=" leaves 43, the form OpenSSH prints.
    std::string encoded = base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(hash), 32));
    while (!encoded.empty() && encoded.back() == '=') encoded.pop_back();
    return "SHA256:" + encoded;
}

Status check_host_key(LIBSSH2_SESSION* session, std::string_view host, int port, const KnownHostsFiles& files) {
    HostKey key;
    int type = 0;
    key.data = libssh2_session_hostkey(session, &key.length, &type);
    if (key.data == nullptr) {
        return fail(upload_error("errors.upload.sftpHostKeyCheckFailed", {{"error", session_error(session)}}));
    }
    key.type_mask = key_type_mask(type);

    bool known = false;
    // The loop goes on after a match, so a mismatch in the application's file still rejects a key
    // that the user's file knows.
    for (const auto* file : {&files.user_file, &files.app_file}) {
        const int found = lookup(session, *file, host, port, key);
        if (found == LIBSSH2_KNOWNHOST_CHECK_MISMATCH) {
            return fail(
                upload_error("errors.upload.sftpHostKeyChanged", {{"host", host_entry_name(host, port)},
                                                                  {"fingerprint", host_key_fingerprint(session)},
                                                                  {"file", file->string()}}));
        }
        if (found == LIBSSH2_KNOWNHOST_CHECK_MATCH) known = true;
    }
    // A key already known is not recorded again, so the application's file gains no duplicate of
    // an entry in the user's file.
    if (known) return Unit{};
    auto kept = record(session, files.app_file, host, port, key);
    // A key that could not be stored fails the check, so the upload stops before login.
    if (!kept.ok()) return fail(upload_error("errors.upload.sftpHostKeyCheckFailed", {{"error", kept.error()}}));
    return Unit{};
}

}  // namespace quillframe
