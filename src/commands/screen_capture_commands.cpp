#include "commands/screen_capture_commands.h"

#include "commands/capture.h"
#include "commands/pending_capture.h"
#include "commands/system_capture.h"
#include "shell/served_captures.h"
#include "shell/shared_state.h"

namespace quillframe {

void register_screen_capture_commands(CommandTable& table, SharedState& state, Scheduler& scheduler) {
    // Large captures reach pages by URL, served from here.
    auto served = std::make_shared<ServedCaptures>();
    state.manage(served);
    register_pending_capture_commands(table, state, scheduler, served);
    // The capture flow hands capture_full's payload straight back to set_pending_capture.
    std::shared_ptr<OwnCaptureMemo> memo = state.get<OwnCaptureMemo>();
    // Its pixels are kept too, dimmed and ready to paint, for the overlay's first frame.
    register_capture_commands(
        table,
        [memo](EncodedCapture& capture) {
            remember_own_capture(*memo, PendingCapturePayload{capture.png_base64, capture.width, capture.height},
                                 make_dimmed_backdrop(std::move(capture.image)));
        },
        served);
    register_system_capture_commands(table);
}

}  // namespace quillframe
