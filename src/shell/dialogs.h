#pragma once

namespace quillframe {

class CommandTable;
class WindowManager;

/// Native file choosers for pages, shown without blocking the event loop:
/// - plugin:dialog|save (`options`) → the chosen path, or null when cancelled
/// - plugin:dialog|open (`options`) → a path (an array of paths with `multiple`), or null
/// The chooser is modal to the calling window. Options: see DialogOptions.
void register_dialog_services(CommandTable& table, WindowManager& windows);

}  // namespace quillframe
