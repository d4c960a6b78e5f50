#pragma once

namespace quillframe {

class CommandTable;
class Scheduler;
class SharedState;

/// Every screen-capture command: the X11/portal captures and monitor queries, the desktop's
/// own screenshot UI, and the pending-capture slot (which it registers in `state`).
void register_screen_capture_commands(CommandTable& table, SharedState& state, Scheduler& scheduler);

}  // namespace quillframe
