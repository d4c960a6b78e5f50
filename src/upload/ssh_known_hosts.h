#pragma once

#include "util/result.h"

#include <libssh2.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace quillframe {

/// Where host keys are looked up: the user's OpenSSH file (read only) and the app's own file,
/// where keys of hosts seen for the first time are recorded.
struct KnownHostsFiles {
    std::filesystem::path user_file;
    std::filesystem::path app_file;
};

/// ~/.ssh/known_hosts and "known_hosts" in the app data directory; empty paths when HOME is unset.
KnownHostsFiles default_known_hosts_files();

/// "SHA256:" and the unpadded Base64 of the key's SHA-256, as `ssh-keygen -l` prints it.
std::string host_key_fingerprint(LIBSSH2_SESSION* session);

/// Checks the session's host key for host:port. A host listed with this key passes; a host not
/// listed is trusted on first use and its key appended to the app's file; a host listed with a
/// different key fails with "errors.upload.sftpHostKeyChanged" naming the host, the new key's
/// fingerprint and the file that lists the old key.
Status check_host_key(LIBSSH2_SESSION* session, std::string_view host, int port, const KnownHostsFiles& files);

}  // namespace quillframe
