/*
 * Checks the JSON options of a file dialog and copies them into a DialogOptions, and builds the
 * glob patterns for its file filters. Small readers handle one member each and return either a
 * value or an error with a common prefix. parse_dialog_options runs them all and fills the result
 * only when none has failed. Unknown members are ignored.
 */
#include "shell/dialog_options.h"

#include <glib.h>

namespace quillframe {

namespace {

Error malformed(const std::string& what) {
    return fail("invalid dialog options: " + what);
}

// Missing and null both give an empty optional, while an empty string is kept as a value, so
// callers can tell the two apart.
Result<std::optional<std::string>> optional_text(const Json& options, const char* key) {
    auto it = options.find(key);
    if (it == options.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return malformed(std::string("`") + key + "` must be a string");
    return std::optional<std::string>{it->get<std::string>()};
}

Result<bool> optional_flag(const Json& options, const char* key) {
    auto it = options.find(key);
    if (it == options.end() || it->is_null()) return false;
    if (!it->is_boolean()) return malformed(std::string("`") + key + "` must be a boolean");
    return it->get<bool>();
}

// Both members are required, but an empty name or an empty extensions array is accepted. One bad
// extension rejects the whole filter.
Result<FileFilter> parse_filter(const Json& value) {
    if (!value.is_object()) return malformed("each filter must be an object");
    auto name = value.find("name");
    auto extensions = value.find("extensions");
    if (name == value.end() || !name->is_string()) return malformed("a filter needs a `name` string");
    if (extensions == value.end() || !extensions->is_array()) {
        return malformed("a filter needs an `extensions` array");
    }
    FileFilter filter{name->get<std::string>(), {}};
    for (const Json& extension : *extensions) {
        // An empty extension would become the pattern "*.", which matches only names ending in a
        // dot.
        if (!extension.is_string() || extension.get<std::string>().empty()) {
            return malformed("filter extensions must be non-empty strings");
        }
        filter.extensions.push_back(extension.get<std::string>());
    }
    return filter;
}

Result<std::vector<FileFilter>> parse_filters(const Json& options) {
    std::vector<FileFilter> filters;
    auto it = options.find("filters");
    if (it == options.end() || it->is_null()) return filters;
    if (!it->is_array()) return malformed("`filters` must be an array");
    for (const Json& value : *it) {
        auto filter = parse_filter(value);
        // The first bad filter ends the reading, so no partial list is returned.
        if (!filter.ok()) return Error{filter.error()};
        filters.push_back(std::move(filter).value());
    }
    return filters;
}

}  // namespace

Result<DialogOptions> parse_dialog_options(const Json& options) {
    DialogOptions parsed;
    if (options.is_null()) return parsed;
    if (!options.is_object()) return malformed("`options` must be an object");
    auto title = optional_text(options, "title");
    auto default_path = optional_text(options, "defaultPath");
    auto filters = parse_filters(options);
    auto multiple = optional_flag(options, "multiple");
    auto directory = optional_flag(options, "directory");
    // Each entry points at the error text inside one of the results above, or is null if that read
    // succeeded. The list order decides which error is reported: with a bad title and a bad
    // directory flag, the title is named.
    for (const std::string* error :
         {title.ok() ? nullptr : &title.error(), default_path.ok() ? nullptr : &default_path.error(),
          filters.ok() ? nullptr : &filters.error(), multiple.ok() ? nullptr : &multiple.error(),
          directory.ok() ? nullptr : &directory.error()}) {
        if (error != nullptr) return fail(*error);
    }
    parsed.title = title.value();
    parsed.default_path = default_path.value();
    parsed.filters = std::move(filters).value();
    parsed.multiple = multiple.value();
    parsed.directory = directory.value();
    return parsed;
}

std::string extension_pattern(const std::string& extension) {
    // Only a lone "*" is a wildcard; a star inside a longer extension is matched literally below.
    if (extension == "*") return "*";
    std::string pattern = "*.";
    for (const char c : extension) {
        // The ASCII functions ignore the locale and leave the bytes of multi-byte UTF-8 characters
        // alone, so those have no case pair and are copied as they are.
        const char lower = g_ascii_tolower(c);
        const char upper = g_ascii_toupper(c);
        // Digits and punctuation are the same in both cases: "jp2" becomes "*.[jJ][pP]2", and "a?"
        // becomes "*.[aA][?]".
        if (lower == upper) {
            // Characters that mean something in a glob are matched literally.
            if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\') {
                pattern += '[';
                pattern += c;
                pattern += ']';
            } else {
                pattern += c;
            }
        } else {
            pattern += '[';
            pattern += lower;
            pattern += upper;
            pattern += ']';
        }
    }
    return pattern;
}

}  // namespace quillframe
