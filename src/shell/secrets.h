#pragma once

namespace quillframe {

class CommandTable;

/// Registers plugin:secrets|get, |set and |delete: the settings' credential fields kept in the
/// desktop secret store (freedesktop Secret Service). They run on the worker pool because the
/// store may take its time (D-Bus activation, an unlock prompt).
void register_secret_commands(CommandTable& table);

}  // namespace quillframe
