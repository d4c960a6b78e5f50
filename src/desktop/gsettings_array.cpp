/*
 * Converts between the text gsettings uses for a string array and a vector of strings, in both
 * directions.
 */
#include "desktop/gsettings_array.h"

#include "util/text.h"

namespace quillframe {

namespace {

std::string without_enclosing_quotes(std::string item) {
    // Two characters are the least that can hold a pair; for a lone quote mark, size() - 2 would
    // wrap around.
    if (item.size() >= 2) {
        const char first = item.front();
        if ((first == '\'' || first == '"') && item.back() == first) return item.substr(1, item.size() - 2);
    }
    return item;
}

}  // namespace

std::vector<std::string> parse_gsettings_string_array(std::string_view text) {
    std::string body(trim(text));
    if (body.empty() || body == "[]" || body == kEmptyGSettingsArray) return {};
    if (body.size() >= 2 && body.front() == '[' && body.back() == ']') body = body.substr(1, body.size() - 2);
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = body.find(',', start);
        // For "'a', 'b'" the comma is at 3, giving 'a' and then, from 4, " 'b'", whose space trim
        // removes. On the last piece comma is npos, and substr cuts the oversized count at the end
        // of the text.
        const std::string_view piece = std::string_view(body).substr(start, comma - start);
        std::string item = without_enclosing_quotes(std::string(trim(piece)));
        if (!item.empty()) items.push_back(std::move(item));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

std::string format_gsettings_string_array(const std::vector<std::string>& items) {
    if (items.empty()) return kEmptyGSettingsArray;
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += ", ";
        text += "'" + items[i] + "'";
    }
    return text + "]";
}

}  // namespace quillframe
