#pragma once

namespace quillframe {

/// Gives back what the capture path keeps between captures once a capture has been handed over:
/// the pooled pixel and PNG buffers, and the free memory the heap holds on to (the Base64 and
/// JSON copies of the payload leave large free stretches in it). The X11 session's shared-memory
/// segment stays attached: refilling it costs the next grab ~100 ms of page faults at 4K.
/// Takes a few milliseconds; run it off the main thread.
void release_capture_memory();

}  // namespace quillframe
