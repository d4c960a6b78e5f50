#pragma once

#include "shell/json.h"
#include "shell/result.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace quillframe {

class CommandTable;
class Scheduler;
class SharedState;

/// The capture handed from the main window to the overlay window.
struct PendingCapturePayload {
    std::string png_base64;  ///< exactly as the caller gave it
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const PendingCapturePayload&, const PendingCapturePayload&) = default;
};

/// The one process-wide pending-capture slot, registered in the shared state.
struct PendingCapture {
    std::mutex mutex;
    std::optional<PendingCapturePayload> payload;
};

/// Checks a PNG payload: trims it, decodes the Base64 and the image. The payload keeps the
/// untrimmed text. Errors: "errors.capture_payload_is_empty", "errors.invalidPngBase64" with
/// the decoder's message as `error`, or the image decoder's plain text. Slow for big images:
/// keep it off the main thread.
Result<PendingCapturePayload> validate_pending_capture(const std::string& png_base64);

/// Stores the payload, replacing any earlier one.
Result<PendingCapturePayload> set_pending_capture(PendingCapture& slot, PendingCapturePayload payload);
/// A copy of the stored payload, or nullopt.
Result<std::optional<PendingCapturePayload>> get_pending_capture(PendingCapture& slot);
/// Empties the slot.
Status clear_pending_capture(PendingCapture& slot);

/// `{pngBase64, width, height}`.
Json pending_capture_json(const PendingCapturePayload& payload);

/// Registers the slot in `state` and the commands set_pending_capture (validated on a worker,
/// replied to from the main thread), get_pending_capture and clear_pending_capture (main).
void register_pending_capture_commands(CommandTable& table, SharedState& state, Scheduler& scheduler);

}  // namespace quillframe
