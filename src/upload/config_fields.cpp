/*
 * Reads typed members from a JSON configuration record, treating absent and null alike as the
 * default and naming the member when its type is wrong. It also holds the trimming that header
 * signing relies on, and a lower-casing variant.
 */
#include "upload/config_fields.h"

#include "imaging/png_payload.h"

namespace quillframe {

namespace {

Error wrong_type(std::string_view name, const char* expected) {
    return fail("invalid config member `" + std::string(name) + "`: expected " + expected);
}

}  // namespace

Result<std::string> text_field(const Json& record, std::string_view name) {
    auto it = record.find(std::string(name));
    if (it == record.end() || it->is_null()) return std::string();
    if (!it->is_string()) return wrong_type(name, "a string");
    return it->get<std::string>();
}

Status read_text_fields(const Json& record, std::span<const std::pair<const char*, std::string*>> fields) {
    for (const auto& [name, target] : fields) {
        // Targets are written as the loop goes, so on an error the fields before the bad one have
        // already changed and the rest are untouched.
        auto value = text_field(record, name);
        if (!value.ok()) return Error{value.error()};
        *target = std::move(value).value();
    }
    return Unit{};
}

Result<bool> flag_field(const Json& record, std::string_view name) {
    auto it = record.find(std::string(name));
    if (it == record.end() || it->is_null()) return false;
    if (!it->is_boolean()) return wrong_type(name, "a boolean");
    return it->get<bool>();
}

std::string trimmed(std::string_view text) {
    return std::string(trim_blank(text));
}

std::string trimmed_lower(std::string_view text) {
    std::string out = trimmed(text);
    for (char& c : out) {
        // Only A to Z are changed, so the result does not depend on the locale and UTF-8 bytes
        // pass through.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace quillframe
