#pragma once

#include "imaging/backdrop_image.h"
#include "util/json.h"
#include "util/result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillframe {

class CommandTable;
class Scheduler;
class ServedCaptures;
class SharedState;

/// The capture handed from the main window to the overlay window.
struct PendingCapturePayload {
    std::string png_base64;  ///< exactly as the caller gave it
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const PendingCapturePayload&, const PendingCapturePayload&) = default;
};

/// The one process-wide pending-capture slot, registered in the shared state. Next to the payload
/// it keeps the same picture ready to paint, for the overlay window to show the moment it maps.
/// While a capture is on its way in (its picture already there, its PNG still being encoded),
/// readers wait for it.
struct PendingCapture {
    std::mutex mutex;
    std::optional<PendingCapturePayload> payload;
    std::shared_ptr<const BackdropImage> backdrop;
    /// The ticket of the fill in progress (see `begin_pending_fill`), 0 when there is none.
    std::uint64_t filling = 0;
    std::uint64_t last_ticket = 0;
    /// Readers waiting for the fill in progress to end.
    std::vector<std::function<void()>> readers;
};

/// A payload with its picture ready to paint (null when there is none).
struct PreparedCapture {
    PendingCapturePayload payload;
    std::shared_ptr<const BackdropImage> backdrop;
};

/// The last full-desktop payload the core encoded itself, with its size. The capture flow hands
/// that very text back to `set_pending_capture`; recognising it there spares decoding a
/// desktop-sized PNG whose size is already known.
struct OwnCaptureMemo {
    std::mutex mutex;
    std::optional<PendingCapturePayload> last;
    std::shared_ptr<const BackdropImage> backdrop;
};

/// Remembers `payload` (and its picture ready to paint, if any) as the core's latest own capture,
/// replacing the one before.
void remember_own_capture(OwnCaptureMemo& memo, PendingCapturePayload payload,
                          std::shared_ptr<const BackdropImage> backdrop = nullptr);

/// When `png_base64`, trimmed, is exactly the remembered capture: the payload to store (keeping
/// the untrimmed text) with the remembered size and picture. The memo is emptied then; it serves
/// one hand-off.
std::optional<PreparedCapture> recognise_own_capture(OwnCaptureMemo& memo, const std::string& png_base64);

/// Forgets the remembered capture, if any.
void forget_own_capture(OwnCaptureMemo& memo);

/// Checks a PNG payload: trims it, decodes the Base64 and the image. The payload keeps the
/// untrimmed text. Errors: "errors.capture_payload_is_empty", "errors.invalidPngBase64" with
/// the decoder's message as `error`, or the image decoder's plain text. Slow for big images:
/// keep it off the main thread.
Result<PendingCapturePayload> validate_pending_capture(const std::string& png_base64);

/// `validate_pending_capture`, keeping the decoded picture ready to paint. A payload that is the URL
/// of a capture kept in `served` is checked by that capture's bytes; a URL of one no longer kept is
/// "errors.capture_no_longer_available".
Result<PreparedCapture> prepare_pending_capture(const std::string& png_base64, const ServedCaptures* served = nullptr);

/// Stores the payload, replacing any earlier one, with the picture that goes with it (or none). A
/// fill in progress is overtaken: its readers get this payload.
Result<PendingCapturePayload> set_pending_capture(PendingCapture& slot, PendingCapturePayload payload,
                                                  std::shared_ptr<const BackdropImage> backdrop = nullptr);
/// A capture is on its way into the slot: the slot is emptied and shows `backdrop` meanwhile, and
/// readers wait (`wait_for_pending_fill`) until the fill ends. Returns the fill's ticket.
std::uint64_t begin_pending_fill(PendingCapture& slot, std::shared_ptr<const BackdropImage> backdrop);
/// Ends fill `ticket` with its payload, or without one (the slot is left empty, its picture
/// dropped), and runs the waiting readers. A fill overtaken by a later fill, set or clear changes
/// nothing: false then.
bool end_pending_fill(PendingCapture& slot, std::uint64_t ticket, std::optional<PendingCapturePayload> payload);
/// While a fill is in progress, keeps `reader` to run once it ends (on the thread that ends it, with
/// the slot unlocked) and returns true; otherwise returns false and drops `reader`.
bool wait_for_pending_fill(PendingCapture& slot, std::function<void()> reader);
/// The picture of the stored payload ready to paint, or null.
std::shared_ptr<const BackdropImage> pending_backdrop(PendingCapture& slot);
/// A copy of the stored payload, or nullopt.
Result<std::optional<PendingCapturePayload>> get_pending_capture(PendingCapture& slot);
/// Empties the slot; a fill in progress is overtaken and its readers find the slot empty.
Status clear_pending_capture(PendingCapture& slot);

/// `{pngBase64, width, height}`.
Json pending_capture_json(const PendingCapturePayload& payload);

/// Registers the slot and the own-capture memo in `state`, and the commands set_pending_capture
/// (validated on a worker unless it is the remembered capture, replied to from the main thread),
/// get_pending_capture (answered once a fill in progress has ended) and clear_pending_capture
/// (main). Payloads may be URLs of `served` captures. Once the slot is cleared the capture has been
/// handed over: the memo is forgotten and the memory kept for the next capture is released on a worker.
void register_pending_capture_commands(CommandTable& table, SharedState& state, Scheduler& scheduler,
                                       const std::shared_ptr<const ServedCaptures>& served = nullptr);

}  // namespace quillframe
