/*
 * Lowercases and trims text byte by byte, independent of the locale. The trimmed result is a view
 * into the input, which must outlive it.
 */
#include "util/text.h"

#include <algorithm>

namespace quillframe {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

std::string_view trim(std::string_view text, std::string_view whitespace) {
    const auto first = text.find_first_not_of(whitespace);
    // With nothing to keep, `substr` would throw on npos.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(whitespace);
    return text.substr(first, last - first + 1);
}

}  // namespace quillframe
