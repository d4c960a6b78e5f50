/*
 * Holds the one capture waiting for the overlay and answers the pages that set, read or clear it.
 * A page's payload is decoded to check it, unless it matches the remembered own capture. A fill
 * announced ahead of its payload gets a ticket, and readers arriving meanwhile are parked in the
 * slot. A set, a clear or the end of the current fill takes those readers out under the slot's
 * mutex and runs them after unlocking. The memo has its own mutex, and no function here holds
 * both.
 */
#include "commands/pending_capture.h"

#include "capture/capture_memory.h"
#include "i18n_error.h"
#include "imaging/image_decoder.h"
#include "imaging/png_payload.h"
#include "shell/command_table.h"
#include "shell/served_captures.h"
#include "shell/shared_state.h"
#include "util/base64.h"

#include <memory>
#include <system_error>
#include <utility>

namespace quillframe {

namespace {

constexpr const char* kLockFailed = "Failed to lock capture state";

using Readers = std::vector<std::function<void()>>;

// Call this with the slot unlocked: a reader that looks at the slot locks the same non-recursive
// mutex and would otherwise deadlock.
void run_readers(const Readers& readers) {
    for (const auto& reader : readers) reader();
}

/// Runs `body` with the slot locked; a lock that cannot be taken is "Failed to lock capture state".
template <typename Body>
auto with_slot(PendingCapture& slot, Body body) -> decltype(body(slot.payload)) {
    // A mutex reports a failed lock by throwing `std::system_error`. Other exceptions from `body`
    // pass through, with the guard released on the way.
    try {
        std::lock_guard guard(slot.mutex);
        return body(slot.payload);
    } catch (const std::system_error&) {
        return fail(kLockFailed);
    }
}

Result<Json> reply_set(const Result<PendingCapturePayload>& stored) {
    if (!stored.ok()) return fail(stored.error());
    return pending_capture_json(stored.value());
}

/// The image a payload holds: its Base64 decoded, or the bytes of the served capture it names.
Result<RgbaImage> decode_payload_image(std::string_view payload, const ServedCaptures* served) {
    // Tested before the Base64 decoding, because a URL is not Base64 and would be reported as an
    // invalid payload.
    if (is_served_capture_url(payload)) {
        auto png = served == nullptr ? nullptr : served->find(payload);
        if (png == nullptr) return fail("errors.capture_no_longer_available");
        return decode_image(std::span<const std::uint8_t>(png->data(), png->size()));
    }
    auto bytes = base64_decode(payload);
    if (!bytes.ok()) return fail(err_with("errors.invalidPngBase64", "error", bytes.error()));
    return decode_image(bytes.value());
}

Result<Json> read_pending_json(PendingCapture& slot) {
    auto stored = get_pending_capture(slot);
    if (!stored.ok()) return fail(stored.error());
    // An empty slot is a normal answer, null, and not an error.
    if (!stored.value().has_value()) return Json(nullptr);
    return pending_capture_json(*stored.value());
}

}  // namespace

void remember_own_capture(OwnCaptureMemo& memo, PendingCapturePayload payload,
                          std::shared_ptr<const BackdropImage> backdrop) {
    std::lock_guard guard(memo.mutex);
    memo.last = std::move(payload);
    memo.backdrop = std::move(backdrop);
}

void forget_own_capture(OwnCaptureMemo& memo) {
    std::lock_guard guard(memo.mutex);
    memo.last.reset();
    memo.backdrop.reset();
}

std::optional<PreparedCapture> recognise_own_capture(OwnCaptureMemo& memo, const std::string& png_base64) {
    std::lock_guard guard(memo.mutex);
    // Only the incoming text is trimmed: "abc\n" matches a remembered "abc", but a remembered text
    // with blanks around it would never match. A mismatch leaves the memo as it was.
    if (!memo.last.has_value() || trim_blank(png_base64) != memo.last->png_base64) return std::nullopt;
    PreparedCapture prepared{{png_base64, memo.last->width, memo.last->height}, std::move(memo.backdrop)};
    memo.last.reset();
    memo.backdrop.reset();
    return prepared;
}

Result<PreparedCapture> prepare_pending_capture(const std::string& png_base64, const ServedCaptures* served) {
    const std::string_view trimmed = trim_blank(png_base64);
    if (trimmed.empty()) return fail("errors.capture_payload_is_empty");
    auto image = decode_payload_image(trimmed, served);
    if (!image.ok()) return fail(image.error());
    // The size is read first because the image is moved into the backdrop below.
    const std::uint32_t width = image.value().width;
    const std::uint32_t height = image.value().height;
    return PreparedCapture{{png_base64, width, height}, make_dimmed_backdrop(std::move(image).value())};
}

Result<PendingCapturePayload> validate_pending_capture(const std::string& png_base64) {
    // No store is passed, so a capture URL fails here; only Base64 payloads can pass.
    auto prepared = prepare_pending_capture(png_base64);
    if (!prepared.ok()) return fail(prepared.error());
    return std::move(prepared.value().payload);
}

Result<PendingCapturePayload> set_pending_capture(PendingCapture& slot, PendingCapturePayload payload,
                                                  std::shared_ptr<const BackdropImage> backdrop) {
    Readers released;
    auto outcome = with_slot(slot, [&](std::optional<PendingCapturePayload>& stored) -> Result<PendingCapturePayload> {
        stored = payload;
        slot.backdrop = std::move(backdrop);
        // Makes the running fill's ticket stale. If fill 3 is in progress, its later
        // `end_pending_fill` compares 0 with 3, returns false and leaves this payload alone.
        slot.filling = 0;
        released.swap(slot.readers);
        return std::move(payload);
    });
    // If the lock failed, `released` is still empty and no reader runs.
    run_readers(released);
    return outcome;
}

std::uint64_t begin_pending_fill(PendingCapture& slot, std::shared_ptr<const BackdropImage> backdrop) {
    std::lock_guard guard(slot.mutex);
    slot.payload.reset();
    slot.backdrop = std::move(backdrop);
    // Tickets start at 1 and `last_ticket` is not reset by a set or clear, leaving 0 to mean no
    // fill. Readers parked for an earlier fill stay parked: when fill 2 starts during fill 1,
    // ending 1 does nothing and ending 2 releases them.
    slot.filling = ++slot.last_ticket;
    return slot.filling;
}

bool end_pending_fill(PendingCapture& slot, std::uint64_t ticket, std::optional<PendingCapturePayload> payload) {
    Readers released;
    {
        std::lock_guard guard(slot.mutex);
        // The test for 0 is needed because an idle slot also has `filling` 0, which a ticket of 0
        // would match.
        if (ticket == 0 || slot.filling != ticket) return false;
        slot.filling = 0;
        slot.payload = std::move(payload);
        if (!slot.payload.has_value()) slot.backdrop.reset();
        released.swap(slot.readers);
    }
    run_readers(released);
    return true;
}

bool wait_for_pending_fill(PendingCapture& slot, std::function<void()> reader) {
    std::lock_guard guard(slot.mutex);
    // Checked under the same lock that adds the reader, so the fill cannot end in between and
    // leave the reader waiting with nobody to run it.
    if (slot.filling == 0) return false;
    slot.readers.push_back(std::move(reader));
    return true;
}

std::shared_ptr<const BackdropImage> pending_backdrop(PendingCapture& slot) {
    std::lock_guard guard(slot.mutex);
    return slot.backdrop;
}

Result<std::optional<PendingCapturePayload>> get_pending_capture(PendingCapture& slot) {
    return with_slot(slot,
                     [](std::optional<PendingCapturePayload>& stored) -> Result<std::optional<PendingCapturePayload>> {
                         return stored;
                     });
}

Status clear_pending_capture(PendingCapture& slot) {
    Readers released;
    auto cleared = with_slot(slot, [&](std::optional<PendingCapturePayload>& stored) -> Status {
        stored.reset();
        slot.backdrop.reset();
        slot.filling = 0;
        // Parked readers are released here too; without this they would wait on a fill whose end
        // is now ignored.
        released.swap(slot.readers);
        return Unit{};
    });
    run_readers(released);
    return cleared;
}

Json pending_capture_json(const PendingCapturePayload& payload) {
    Json json;
    json["pngBase64"] = payload.png_base64;
    json["width"] = payload.width;
    json["height"] = payload.height;
    return json;
}

void register_pending_capture_commands(CommandTable& table, SharedState& state, Scheduler& scheduler,
                                       const std::shared_ptr<const ServedCaptures>& served) {
    // Both objects must be registered before they are fetched below; the handlers then share
    // ownership of them.
    state.manage(std::make_shared<PendingCapture>());
    state.manage(std::make_shared<OwnCaptureMemo>());
    std::shared_ptr<PendingCapture> slot = state.get<PendingCapture>();
    std::shared_ptr<OwnCaptureMemo> memo = state.get<OwnCaptureMemo>();

    // Decoding a desktop-sized PNG takes tens of milliseconds: it runs on a worker so the event
    // loop stays responsive, and the reply comes back on the main thread.
    table.add_async("set_pending_capture", [slot, memo, served, &scheduler](const CommandCall& call, Reply reply) {
        auto text = call.arg<std::string>("pngBase64");
        if (!text.ok()) {
            reply(fail(text.error()));
            return;
        }
        // A match skips the decoding, so the slot is filled and the reply sent within this call.
        if (auto own = recognise_own_capture(*memo, text.value())) {
            reply(reply_set(set_pending_capture(*slot, std::move(own->payload), std::move(own->backdrop))));
            return;
        }
        auto shared_reply = std::make_shared<Reply>(std::move(reply));
        scheduler.run_on_worker([slot, served, &scheduler, shared_reply, png = std::move(text).value()] {
            auto prepared = prepare_pending_capture(png, served.get());
            // Kept behind a pointer so the main-thread lambda, which is not mutable, can still
            // move the result out.
            auto outcome = std::make_shared<Result<Json>>(
                prepared.ok() ? reply_set(set_pending_capture(*slot, std::move(prepared.value().payload),
                                                              std::move(prepared.value().backdrop)))
                              : Result<Json>(fail(prepared.error())));
            scheduler.run_on_main([shared_reply, outcome] { (*shared_reply)(std::move(*outcome)); });
        });
    });
    // The overlay's page may ask while the capture it shows is still being encoded: it is
    // answered once the capture is in.
    table.add_async("get_pending_capture", [slot, &scheduler](const CommandCall&, Reply reply) {
        auto shared_reply = std::make_shared<Reply>(std::move(reply));
        // The parked reader only posts to the main thread, and the slot is read when that task
        // runs. A clear that gets in between is therefore answered with null.
        const bool waiting = wait_for_pending_fill(*slot, [slot, &scheduler, shared_reply] {
            scheduler.run_on_main([slot, shared_reply] { (*shared_reply)(read_pending_json(*slot)); });
        });
        // When no fill is running the reader was dropped unused, so the shared reply is answered
        // here, still just once.
        if (!waiting) (*shared_reply)(read_pending_json(*slot));
    });
    table.add_main("clear_pending_capture", [slot, memo, &scheduler](const CommandCall&) -> Result<Json> {
        // The slot goes first: if it cannot be cleared, the memo and the capture memory are kept.
        auto cleared = clear_pending_capture(*slot);
        if (!cleared.ok()) return fail(cleared.error());
        forget_own_capture(*memo);
        scheduler.run_on_worker(release_capture_memory);
        return Json(nullptr);
    });
}

}  // namespace quillframe
