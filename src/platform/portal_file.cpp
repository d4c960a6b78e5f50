/*
 * Loads the screenshot that a desktop portal names by URI, accepting only regular files inside a
 * list of allowed folders. The URI becomes a local path, which is resolved, matched against the
 * roots and opened. The open descriptor is then checked once more before the image is decoded from
 * it. A file under a temporary root is deleted after the decoding attempt.
 */
#include "platform/portal_file.h"

#include "capture/capture_errors.h"
#include "imaging/image_decoder.h"
#include "util/env.h"
#include "util/errno_text.h"
#include "util/gobject_ptr.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quillframe {

namespace {

namespace fs = std::filesystem;

// Joined to $HOME whether or not xdg-user-dir gives an answer. A folder that does not exist never
// matches, since path_is_under_root cannot resolve it.
constexpr std::array<const char*, 8> kHomeRootFolders = {
    "Pictures", "Obrazy", "Images", "Bilder", "Imágenes", "Imagens", "Afbeeldingen", ".cache",
};

void add_root(std::vector<fs::path>& roots, const std::string& value) {
    if (value.empty()) return;
    fs::path root(value);
    // A relative value would resolve against the current directory, so the allowed area would
    // depend on where the program was started.
    if (root.is_absolute()) roots.push_back(root);
}

void add_env_root(std::vector<fs::path>& roots, const char* name) {
    if (auto value = env_utf8(name)) add_root(roots, *value);
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

/// The pictures folder as xdg-user-dir prints it, or "" when it fails or prints nothing.
std::string xdg_pictures_dir() {
    const char* argv[] = {"xdg-user-dir", "PICTURES", nullptr};
    gchar* out = nullptr;
    gint status = 0;
    const gboolean ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                                      nullptr, nullptr, &out, nullptr, &status, nullptr);
    // Takes ownership before the checks, so the output is freed on the early return too.
    GCharPtr owned(out);
    // The spawn result only tells that the child ran; a non-zero exit shows in the wait status
    // alone.
    if (!ran || !g_spawn_check_wait_status(status, nullptr) || out == nullptr) return {};
    // The tool ends its answer with a newline, which would otherwise become part of the folder
    // name.
    return trimmed(out);
}

bool same_place(const fs::path& a, const fs::path& b) {
    std::error_code error;
    // Compares the files themselves, not their spelling, so a link to the folder or a trailing
    // slash still counts as the same place. A path that cannot be examined gives false.
    return fs::equivalent(a, b, error) && !error;
}

// Whole components are compared, so "/tmp2/a.png" is not under "/tmp" although the text begins
// alike. A path equal to the root matches. Both arguments must already be resolved.
bool components_start_with(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator adds an empty last component
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

bool under_any(const fs::path& canonical, const std::vector<fs::path>& roots) {
    return std::any_of(roots.begin(), roots.end(),
                       [&](const fs::path& root) { return path_is_under_root(canonical, root); });
}

void report_rejected(const std::string& path) {
    std::fprintf(stderr, "quillframe: rejected portal screenshot path (not under allowed roots): %s\n", path.c_str());
}

void report_unreadable(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "quillframe: failed to open portal screenshot %s: %s\n", path.c_str(), reason.c_str());
}

/// The path the kernel has for an open descriptor (after every link and rename).
std::string opened_path(int fd) {
    std::array<char, 4096> target{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size() - 1);
    // readlink adds no terminator, so its return value sets the length. A target longer than 4095
    // bytes is cut short, and an error gives an empty string; neither equals the canonical path,
    // so the caller refuses the file.
    return n > 0 ? std::string(target.data(), static_cast<std::size_t>(n)) : std::string();
}

/// Deletes the file just read, unless the name now points at something else.
void delete_read_file(const fs::path& path, int fd) {
    struct stat opened {};
    struct stat named {};
    // lstat does not follow links: a link put in place of the file shows its own inode, fails the
    // comparison below and is left alone.
    if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0) return;
    if (opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) ::unlink(path.c_str());
}

// Closes the descriptor on whichever return path is taken. Copying is deleted because two owners
// would close the same number twice, and the second close could hit a descriptor opened since.
struct FdCloser {
    explicit FdCloser(int descriptor) : fd(descriptor) {}
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
    int fd;
};

Result<std::string> local_path_of(const std::string& uri) {
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
    GCharPtr owned_host(host);
    GCharPtr owned_path(path);
    if (path == nullptr) return fail(kWaylandScreenshotFailed);
    if (host != nullptr && std::strcmp(host, "localhost") != 0) return fail(kWaylandScreenshotFailed);
    return std::string(path);
}

}  // namespace

PortalRoots portal_roots() {
    PortalRoots roots;
    const std::string tmp = g_get_tmp_dir();
    const auto home = env_utf8("HOME");
    add_root(roots.allowed, tmp);
    add_env_root(roots.allowed, "XDG_RUNTIME_DIR");
    const std::string pictures = xdg_pictures_dir();
    // A pictures answer equal to $HOME would open the whole home folder to reading, so it is
    // dropped.
    if (!pictures.empty() && !(home.has_value() && same_place(pictures, *home))) add_root(roots.allowed, pictures);
    if (home.has_value() && fs::path(*home).is_absolute()) {
        for (const char* folder : kHomeRootFolders) roots.allowed.push_back(fs::path(*home) / folder);
        roots.allowed.push_back(fs::path(*home) / ".local" / "share");
    }
    add_env_root(roots.allowed, "XDG_CACHE_HOME");
    add_env_root(roots.allowed, "XDG_DATA_HOME");

    // Shorter than the allowed list on purpose of deletion: the pictures folders are not added
    // here, so a screenshot kept there is read but stays on disk, unless it also lies under one of
    // these roots.
    add_root(roots.temporary, tmp);
    add_env_root(roots.temporary, "XDG_RUNTIME_DIR");
    add_env_root(roots.temporary, "XDG_CACHE_HOME");
    return roots;
}

bool path_is_under_root(const fs::path& path, const fs::path& root) {
    // Only the resolved paths are compared: a plain prefix test would accept "/tmp/../etc/x"
    // and links inside a root that lead out of it.
    std::error_code error;
    const fs::path real_path = fs::canonical(path, error);
    if (error) return false;
    const fs::path real_root = fs::canonical(root, error);
    if (error) return false;
    return components_start_with(real_path, real_root);
}

Result<RgbaImage> load_rgba_from_file_uri(const std::string& uri, const PortalRoots& roots) {
    auto path = local_path_of(uri);
    if (!path.ok()) return fail(kWaylandScreenshotFailed);
    std::error_code error;
    // With the links resolved here, O_NOFOLLOW in the open below does not refuse a legitimate
    // link; it fails only when the last component has become a link since.
    const fs::path canonical = fs::canonical(path.value(), error);
    if (error || !under_any(canonical, roots.allowed)) {
        report_rejected(path.value());
        return fail(kWaylandScreenshotFailed);
    }
    // O_NONBLOCK keeps a FIFO planted under a root from hanging the worker.
    FdCloser file{::open(canonical.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK)};
    if (file.fd < 0) {
        report_unreadable(path.value(), errno_text(errno));
        return fail(kWaylandScreenshotFailed);
    }
    // O_NOFOLLOW covers just the last component. Comparing the kernel's own path also notices a
    // parent folder swapped for a link, and a file deleted meanwhile, whose path the kernel marks
    // as deleted.
    if (opened_path(file.fd) != canonical.string()) {
        // Something along the path changed between the check and the open.
        report_rejected(path.value());
        return fail(kWaylandScreenshotFailed);
    }
    struct stat info {};
    // The type is read from the descriptor, not the name, so it describes the very file that gets
    // decoded. FIFOs, devices and folders stop here.
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        report_unreadable(path.value(), "not a regular file");
        return fail(kWaylandScreenshotFailed);
    }
    auto image = decode_image_fd(file.fd);
    // A temporary capture is removed whether or not it decoded: nothing else will ever read it.
    if (under_any(canonical, roots.temporary)) delete_read_file(canonical, file.fd);
    if (!image.ok()) {
        report_unreadable(path.value(), image.error());
        return fail(kWaylandScreenshotFailed);
    }
    return image;
}

Result<RgbaImage> load_rgba_from_file_uri(const std::string& uri) {
    // The roots are gathered anew on each call, which starts xdg-user-dir and waits for it.
    return load_rgba_from_file_uri(uri, portal_roots());
}

}  // namespace quillframe
