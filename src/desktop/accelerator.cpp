/*
 * Turns shortcut text into an X modifier mask and a keysym. The text is split at each plus sign;
 * every piece but the last must name a modifier, and the last is looked up as a key. Parsing stops
 * at the first piece it cannot place, and the error quotes the text as it was given.
 */
#include "desktop/accelerator.h"

#include "util/text.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace quillframe {

namespace {

// Lookups compare against lower-cased input, so entries here and in kNamedKeys must be lower case
// or they can never match.
constexpr std::array<std::pair<std::string_view, unsigned>, 11> kModifiers{{
    {"commandorcontrol", ControlMask},
    {"cmdorctrl", ControlMask},
    {"control", ControlMask},
    {"ctrl", ControlMask},
    {"shift", ShiftMask},
    {"alt", Mod1Mask},
    {"option", Mod1Mask},
    {"super", Mod4Mask},
    {"meta", Mod4Mask},
    {"command", Mod4Mask},
    {"cmd", Mod4Mask},
}};

// "plus" needs a name because the character itself is the separator.
constexpr std::array<std::pair<std::string_view, KeySym>, 28> kNamedKeys{{
    {"printscreen", XK_Print},
    {"print", XK_Print},
    {"space", XK_space},
    {"tab", XK_Tab},
    {"enter", XK_Return},
    {"return", XK_Return},
    {"escape", XK_Escape},
    {"esc", XK_Escape},
    {"backspace", XK_BackSpace},
    {"delete", XK_Delete},
    {"insert", XK_Insert},
    {"home", XK_Home},
    {"end", XK_End},
    {"pageup", XK_Page_Up},
    {"pagedown", XK_Page_Down},
    {"up", XK_Up},
    {"down", XK_Down},
    {"left", XK_Left},
    {"right", XK_Right},
    {"plus", XK_plus},
    {"minus", XK_minus},
    {"equal", XK_equal},
    {"comma", XK_comma},
    {"period", XK_period},
    {"slash", XK_slash},
    {"backslash", XK_backslash},
    {"semicolon", XK_semicolon},
    {"pause", XK_Pause},
}};

// Empty pieces are kept and there is always at least one, so the caller may use back() even for
// empty text. The views point into `text` and must not outlive its characters.
std::vector<std::string_view> split_parts(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = text.find('+', start);
        parts.push_back(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
        if (plus == std::string_view::npos) return parts;
        start = plus + 1;
    }
}

// The length check limits the number to two digits, so stoi cannot overflow. "f12" gives XK_F1 +
// 11, which is XK_F12; "f0" and "f25" are refused.
bool is_function_key(const std::string& name, KeySym& keysym) {
    if (name.size() < 2 || name.size() > 3 || name[0] != 'f') return false;
    if (!std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); })) return false;
    const int number = std::stoi(name.substr(1));
    if (number < 1 || number > 24) return false;
    keysym = XK_F1 + static_cast<KeySym>(number - 1);
    return true;
}

KeySym key_from_name(std::string_view part) {
    const std::string name = ascii_lower(part);
    // Keysyms for ASCII letters and digits equal their character codes, so "A" becomes 0x61, the
    // keysym of "a". Shift has to be asked for as a modifier.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) return static_cast<KeySym>(name[0]);
    for (const auto& [known, keysym] : kNamedKeys) {
        if (name == known) return keysym;
    }
    KeySym function = NoSymbol;
    if (is_function_key(name, function)) return function;
    // X keysym names are case-sensitive, so the original spelling is passed on, not the
    // lower-cased one. An unknown name gives NoSymbol, which the caller reports.
    return XStringToKeysym(std::string(part).c_str());
}

}  // namespace

// "CommandOrControl+Shift+4" gives ControlMask | ShiftMask (4 | 1 = 5) and keysym 0x34. A lone key
// is accepted with an empty mask, and repeating a modifier changes nothing.
Result<Accelerator> parse_accelerator(std::string_view text) {
    const std::string quoted = "\"" + std::string(text) + "\"";
    const std::vector<std::string_view> parts = split_parts(trim(text));
    Accelerator accelerator;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string name = ascii_lower(trim(parts[i]));
        const auto* found =
            std::find_if(kModifiers.begin(), kModifiers.end(), [&](const auto& entry) { return entry.first == name; });
        if (found == kModifiers.end()) {
            return fail("Unknown modifier \"" + std::string(trim(parts[i])) + "\" in shortcut " + quoted);
        }
        accelerator.modifiers |= found->second;
    }
    const std::string_view key = trim(parts.back());
    if (key.empty()) return fail("Shortcut " + quoted + " has no key");
    accelerator.keysym = key_from_name(key);
    if (accelerator.keysym == NoSymbol) return fail("Unknown key \"" + std::string(key) + "\" in shortcut " + quoted);
    return accelerator;
}

}  // namespace quillframe
