#include "commands/overlay_capture.h"

#include "commands/capture.h"
#include "commands/pending_capture.h"
#include "commands/platform.h"
#include "imaging/backdrop_image.h"
#include "imaging/byte_buffer_pool.h"
#include "imaging/png_encoder.h"
#include "shell/command_table.h"
#include "shell/served_captures.h"
#include "shell/shared_state.h"

#include <new>
#include <utility>

namespace quillframe {

namespace {

/// One capture on its way from the grab to the overlay: the worker owns `desktop` while it
/// encodes; `ticket` and `shown` belong to the main thread.
struct OverlayCaptureJob {
    std::shared_ptr<PendingCapture> slot;
    std::shared_ptr<ServedCaptures> served;
    OverlayWindowControl control;
    Scheduler& scheduler;
    Reply reply;
    StitchedCapture desktop;
    std::uint64_t ticket = 0;
    bool shown = false;
};

using Job = std::shared_ptr<OverlayCaptureJob>;

/// The picture the overlay shows until its page has painted; none when memory runs out.
std::shared_ptr<const BackdropImage> backdrop_for(const RgbaImage& image) {
    try {
        return copy_dimmed_backdrop(image);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

/// Main thread: the capture's payload (or its failure) is in.
void finish(const Job& job, Result<std::string> payload) {
    const std::uint32_t width = job->desktop.image.width;
    const std::uint32_t height = job->desktop.image.height;
    if (!payload.ok()) {
        end_pending_fill(*job->slot, job->ticket, std::nullopt);
        if (job->shown && job->control.close) job->control.close();
        job->reply(fail(payload.error()));
        return;
    }
    end_pending_fill(*job->slot, job->ticket, PendingCapturePayload{std::move(payload).value(), width, height});
    job->reply(Json{{"width", width}, {"height", height}, {"overlayShown", job->shown}});
}

/// Worker: the PNG payload of the grab, the URL it is served at when it is large.
Result<std::string> encode_payload(const Job& job) {
    auto png = encode_png(job->desktop.image);
    recycle_byte_buffer(std::move(job->desktop.image.pixels));
    if (!png.ok()) return fail(png.error());
    return png_hand_off_text(std::move(png).value(), job->served.get());
}

/// Main thread: the slot shows the picture from now on, and on X11 the window opens over it.
void show(const Job& job, const std::shared_ptr<const BackdropImage>& backdrop) {
    job->ticket = begin_pending_fill(*job->slot, backdrop);
    // On Wayland the window cannot be placed over the desktop by itself: the page sizes it from
    // the image, as it always did.
    job->shown = backdrop != nullptr && !is_wayland_session() && job->control.open &&
                 job->control.open(job->desktop.bounds, *backdrop);
}

/// Worker: grab, hand the picture to the main thread, then encode while the window is shown.
void capture(const Job& job) {
    auto desktop = capture_full_desktop();
    if (!desktop.ok()) {
        job->scheduler.run_on_main([job, error = desktop.error()] { job->reply(fail(error)); });
        return;
    }
    job->desktop = std::move(desktop).value();
    auto backdrop = backdrop_for(job->desktop.image);
    job->scheduler.run_on_main([job, backdrop = std::move(backdrop)] { show(job, backdrop); });
    auto payload = std::make_shared<Result<std::string>>(encode_payload(job));
    job->scheduler.run_on_main([job, payload] { finish(job, std::move(*payload)); });
}

}  // namespace

void register_overlay_capture_command(CommandTable& table, SharedState& state, Scheduler& scheduler,
                                      OverlayWindowControl control) {
    std::shared_ptr<PendingCapture> slot = state.get<PendingCapture>();
    std::shared_ptr<ServedCaptures> served = state.get<ServedCaptures>();
    table.add_async("capture_into_overlay",
                    [slot, served, control = std::move(control), &scheduler](const CommandCall&, Reply reply) {
                        if (slot == nullptr) {
                            reply(fail("Failed to lock capture state"));
                            return;
                        }
                        auto job = std::make_shared<OverlayCaptureJob>(
                            OverlayCaptureJob{slot, served, control, scheduler, std::move(reply), {}, 0, false});
                        scheduler.run_on_worker([job] { capture(job); });
                    });
}

}  // namespace quillframe
