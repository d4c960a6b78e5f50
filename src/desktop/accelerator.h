#pragma once

#include "util/result.h"

#include <X11/X.h>

#include <string>
#include <string_view>

namespace quillframe {

/// A shortcut text such as "CommandOrControl+Shift+4" taken apart: the X modifier mask
/// (ShiftMask, ControlMask, Mod1Mask for Alt, Mod4Mask for Super) and the key's keysym.
struct Accelerator {
    unsigned modifiers = 0;
    KeySym keysym = NoSymbol;

    friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

/// Reads a shortcut text: modifiers and one key joined by "+", names matched without regard to
/// case ("CommandOrControl", "CmdOrCtrl", "Control", "Ctrl", "Shift", "Alt", "Option", "Super",
/// "Meta", "Command", "Cmd"), the key a letter, digit, F1–F24, "PrintScreen"/"Print", a named key
/// ("Space", "Enter", "Escape", "Up", …) or an X keysym name. Errors name the text.
Result<Accelerator> parse_accelerator(std::string_view text);

}  // namespace quillframe
