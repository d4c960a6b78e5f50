/*
 * Starts the program at login by keeping a desktop entry in the user's autostart directory. The
 * entry file is the only state: enabling writes it, disabling deletes it, and the query reads it
 * back, so edits made by other programs are seen. Text headed for the Exec line passes through two
 * layers of escaping before it is written.
 */
#include "desktop/autostart.h"

#include "shell/command_table.h"
#include "storage/app_paths.h"
#include "storage/atomic_file.h"
#include "storage/stored_file.h"
#include "storage/user_dirs.h"
#include "util/errno_text.h"

#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <system_error>

namespace quillframe {

namespace {

// Linux appends this to the /proc/self/exe target once the running file has been unlinked.
constexpr std::string_view kDeletedSuffix = " (deleted)";

// This is the outer layer, undone when the key file's string value is read. It must run after the
// Exec quoting, because it also has to double the backslashes which that quoting adds.
std::string string_value_escape(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// A missing or unreadable value counts as not false, so an entry without the key is not taken as
// switched off. Together with key_is_true this means only a clear statement disables the entry.
bool key_is_false(GKeyFile* file, const char* key) {
    GError* error = nullptr;
    const gboolean value = g_key_file_get_boolean(file, G_KEY_FILE_DESKTOP_GROUP, key, &error);
    if (error != nullptr) {
        g_clear_error(&error);
        return false;
    }
    return value == FALSE;
}

bool key_is_true(GKeyFile* file, const char* key) {
    GError* error = nullptr;
    const gboolean value = g_key_file_get_boolean(file, G_KEY_FILE_DESKTOP_GROUP, key, &error);
    if (error != nullptr) {
        g_clear_error(&error);
        return false;
    }
    return value == TRUE;
}

}  // namespace

std::filesystem::path autostart_entry_path() {
    return user_config_dir() / "autostart" / (std::string(kAppIdentifier) + ".desktop");
}

// Quotes one argument for Exec, then escapes the result as a string value. In /opt/a$b the dollar
// first becomes \$ and then \\$ in the file; a literal backslash ends up as four. A percent sign
// is doubled, since a single one would start a field code.
std::string desktop_exec_argument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '%') {
            quoted += "%%";
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return string_value_escape(quoted);
}

std::string autostart_entry_text(const std::filesystem::path& executable) {
    return std::string("[Desktop Entry]\n") +
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" +
           kProductName +
           "\n"
           "Comment=" +
           kAppDescription +
           "\n"
           "Exec=" +
           desktop_exec_argument(executable.string()) +
           "\n"
           "Icon=quillframe\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

Result<std::filesystem::path> running_executable() {
    std::error_code error;
    std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) return fail(error.message());
    // After the program was replaced on disk (an upgrade), the kernel marks the old inode.
    if (path.size() > kDeletedSuffix.size() && path.ends_with(kDeletedSuffix)) {
        // "/usr/bin/app (deleted)" becomes "/usr/bin/app", so the entry names the path where the
        // replacement now sits. The size test above keeps the result from being empty.
        path.resize(path.size() - kDeletedSuffix.size());
    }
    return std::filesystem::path(path);
}

// A missing, unreadable or malformed entry reports as disabled, not as an error. The file's mere
// presence is not enough, because it can be turned off through Hidden=true or
// X-GNOME-Autostart-enabled=false.
bool autostart_enabled() {
    const auto text = read_stored_record(autostart_entry_path());
    if (!text.has_value()) return false;
    GKeyFile* file = g_key_file_new();
    const bool loaded = g_key_file_load_from_data(file, text->data(), text->size(), G_KEY_FILE_NONE, nullptr);
    const bool enabled = loaded && g_key_file_has_group(file, G_KEY_FILE_DESKTOP_GROUP) &&
                         !key_is_true(file, "Hidden") && !key_is_false(file, "X-GNOME-Autostart-enabled");
    g_key_file_free(file);
    return enabled;
}

Status enable_autostart(const std::filesystem::path& executable) {
    const std::string& raw = executable.native();
    // Linux paths are plain bytes, while a desktop entry is UTF-8 text. The check comes before
    // anything is created, so a refused path leaves the disk untouched.
    if (!g_utf8_validate(raw.data(), static_cast<gssize>(raw.size()), nullptr)) {
        return fail("The program's path is not valid UTF-8, so no desktop entry can name it");
    }
    const std::filesystem::path entry = autostart_entry_path();
    std::error_code error;
    // An existing directory is not an error here; a new user may not have one yet.
    std::filesystem::create_directories(entry.parent_path(), error);
    if (error) return fail(error.message());
    const std::string text = autostart_entry_text(executable);
    // The span borrows the bytes of `text`, which stays alive until the write returns. An earlier
    // entry is replaced, so enabling twice is harmless.
    return write_file_atomically(entry, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Status disable_autostart() {
    // A file that is already gone is the wanted result, so ENOENT counts as success and disabling
    // can be repeated.
    if (::unlink(autostart_entry_path().c_str()) != 0 && errno != ENOENT) {
        return errno_failure(errno);
    }
    return Unit{};
}

void register_autostart_services(CommandTable& table) {
    table.add_main("plugin:autostart|is_enabled",
                   [](const CommandCall&) -> Result<Json> { return Json(autostart_enabled()); });
    // The path is looked up afresh on each call, so enabling again after the program has moved
    // updates the entry.
    table.add_main("plugin:autostart|enable", [](const CommandCall&) -> Result<Json> {
        auto executable = running_executable();
        if (!executable.ok()) return fail(executable.error());
        auto enabled = enable_autostart(executable.value());
        if (!enabled.ok()) return fail(enabled.error());
        return Json(nullptr);
    });
    table.add_main("plugin:autostart|disable", [](const CommandCall&) -> Result<Json> {
        auto disabled = disable_autostart();
        if (!disabled.ok()) return fail(disabled.error());
        return Json(nullptr);
    });
}

}  // namespace quillframe
