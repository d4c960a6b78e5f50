#pragma once

#include "imaging/byte_buffer.h"

#include <cstddef>

namespace quillframe {

/// A process-wide store of large byte buffers handed from one capture to the next.
///
/// Touching fresh memory costs about 11 µs per 4 KiB page on the machines we run on, so a
/// 3840 × 2160 canvas allocated anew would cost ~90 ms before a single pixel is copied; a
/// buffer whose pages were touched by an earlier capture costs nothing. At most a few buffers
/// are kept, enough for two captures running at once, and only until a capture has been handed
/// over: large buffers come from huge pages (see `allocate_buffer_bytes`), so a capture that finds
/// the pool empty pays a few milliseconds, not the full cost above.

/// A buffer of exactly `size` bytes with undefined contents, reused when one is kept.
ByteBuffer take_byte_buffer(std::size_t size);

/// Gives a buffer back for a later capture; small buffers are simply freed.
void recycle_byte_buffer(ByteBuffer buffer);

/// Frees every kept buffer.
void drop_pooled_byte_buffers();

/// The bytes the kept buffers hold (their capacity).
std::size_t pooled_byte_buffer_bytes();

}  // namespace quillframe
