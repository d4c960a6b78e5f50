#include "commands/screen_capture_commands.h"

#include "commands/capture.h"
#include "commands/pending_capture.h"
#include "commands/system_capture.h"
#include "shell/shared_state.h"

namespace quillframe {

void register_screen_capture_commands(CommandTable& table, SharedState& state, Scheduler& scheduler) {
    register_pending_capture_commands(table, state, scheduler);
    // The capture flow hands capture_full's payload straight back to set_pending_capture.
    std::shared_ptr<OwnCaptureMemo> memo = state.get<OwnCaptureMemo>();
    register_capture_commands(table, [memo](const EncodedCapture& capture) {
        remember_own_capture(*memo, PendingCapturePayload{capture.png_base64, capture.width, capture.height});
    });
    register_system_capture_commands(table);
}

}  // namespace quillframe
