/*
 * Cleans up a key binding typed as text: one function checks it, the other only fills in a default
 * and does not validate.
 */
#include "desktop/gnome_accel.h"

#include "util/text.h"

namespace quillframe {

namespace {

constexpr std::size_t kMaxBindingLength = 64;

bool allowed_in_accel(char c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    return letter || digit || c == '+' || c == '<' || c == '>' || c == '_';
}

}  // namespace

Result<std::string> validate_gnome_accel(std::string_view binding) {
    std::string trimmed(trim(binding));
    if (trimmed.empty()) return fail("custom binding is empty");
    // The limit counts bytes after trimming, so surrounding blanks do not use it up;
    // `<Primary><Shift>4` takes 17.
    if (trimmed.size() > kMaxBindingLength) return fail("custom binding is too long");
    // Bytes of a non-ASCII character match none of the ranges, so such text is refused.
    for (char c : trimmed) {
        if (!allowed_in_accel(c)) return fail("invalid custom binding");
    }
    return trimmed;
}

std::string binding_or_default(std::string_view binding) {
    std::string trimmed(trim(binding));
    return trimmed.empty() ? std::string(kDefaultGnomeCaptureBinding) : trimmed;
}

}  // namespace quillframe
