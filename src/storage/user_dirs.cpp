/*
 * Finds the user's home, configuration and Pictures directories from environment variables and the
 * user-dirs.dirs text. The Pictures lookup passes each line of that file through key matching,
 * unquoting and expansion against home; a failure at one step discards just that line. A missing
 * or unreadable file counts as empty text, which leads to the default folder.
 */
#include "storage/user_dirs.h"

#include "storage/stored_file.h"
#include "util/env.h"

#include <glib.h>

namespace quillframe {

namespace {

constexpr std::string_view kHomePrefix = "$HOME";

// Carriage return counts as blank, so lines ending in CRLF still pass the check after the closing
// quote.
std::string_view trim_leading(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    return text;
}

/// The text between the opening quote at the start of `text` and its closing quote, escapes
/// resolved; nullopt without both quotes or with anything but blanks or a comment after them.
std::optional<std::string> quoted_value(std::string_view text) {
    if (text.empty() || text.front() != '"') return std::nullopt;
    std::string value;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        // The character after a backslash is taken literally, so an escaped quote does not end the
        // value: "a\"b" yields a"b.
        if (c == '\\' && i + 1 < text.size()) {
            value.push_back(text[++i]);
        } else if (c == '"') {
            const std::string_view rest = trim_leading(text.substr(i + 1));
            if (!rest.empty() && rest.front() != '#') return std::nullopt;
            return value;
        } else {
            value.push_back(c);
        }
    }
    return std::nullopt;
}

/// `$HOME` or `$HOME/…` relative to home; an absolute path as it is; anything else is refused.
std::optional<std::filesystem::path> expand(const std::string& value, const std::filesystem::path& home) {
    if (value.rfind(kHomePrefix, 0) == 0) {
        // Leading slashes are stripped because joining an absolute path would replace home. With
        // home /home/u, "$HOME/Bilder" gives /home/u/Bilder and "$HOME/" gives /home/u itself.
        std::string_view rest = std::string_view(value).substr(kHomePrefix.size());
        if (!rest.empty() && rest.front() != '/') return std::nullopt;  // $HOMEWORK is not $HOME
        while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
        return rest.empty() ? home : home / std::string(rest);
    }
    if (!value.empty() && value.front() == '/') return std::filesystem::path(value);
    return std::nullopt;
}

std::optional<std::filesystem::path> parse_line(std::string_view line, std::string_view key,
                                                const std::filesystem::path& home) {
    line = trim_leading(line);
    // A comment line fails here because "#" does not match the key. A longer name sharing the
    // prefix fails below, since "=" must follow the key after optional blanks.
    if (line.rfind(key, 0) != 0) return std::nullopt;
    line = trim_leading(line.substr(key.size()));
    if (line.empty() || line.front() != '=') return std::nullopt;
    auto value = quoted_value(trim_leading(line.substr(1)));
    if (!value.has_value()) return std::nullopt;
    return expand(*value, home);
}

std::string read_text(const std::filesystem::path& path) {
    return read_stored_record(path).value_or(std::string{});
}

}  // namespace

std::filesystem::path home_dir() {
    if (auto home = env_utf8("HOME"); home.has_value() && !home->empty()) return *home;
    return g_get_home_dir();
}

std::filesystem::path user_config_dir() {
    auto config = env_utf8("XDG_CONFIG_HOME");
    if (config.has_value() && !config->empty() && config->front() == '/') return *config;
    return home_dir() / ".config";
}

std::optional<std::filesystem::path> parse_user_dir(std::string_view config_text, std::string_view key,
                                                    const std::filesystem::path& home) {
    std::optional<std::filesystem::path> found;
    std::size_t start = 0;
    // A last line without a line feed is handled too: end becomes the size, and start then moves
    // one past it, which stops the loop.
    while (start <= config_text.size()) {
        std::size_t end = config_text.find('\n', start);
        if (end == std::string_view::npos) end = config_text.size();
        // Assigning only on success lets an earlier valid line stand when a later one is
        // malformed.
        if (auto value = parse_line(config_text.substr(start, end - start), key, home)) found = std::move(value);
        start = end + 1;
    }
    return found;
}

std::filesystem::path pictures_dir() {
    const std::filesystem::path home = home_dir();
    const std::string config = read_text(user_config_dir() / "user-dirs.dirs");
    if (auto pictures = parse_user_dir(config, "XDG_PICTURES_DIR", home)) return *pictures;
    return home / "Pictures";
}

}  // namespace quillframe
