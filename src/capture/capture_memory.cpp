/*
 * Empties the buffer pool before trimming, so the trim can also hand back what those buffers
 * freed.
 */
#include "capture/capture_memory.h"

#include "imaging/byte_buffer_pool.h"

#include <malloc.h>

namespace quillframe {

void release_capture_memory() {
    drop_pooled_byte_buffers();
    malloc_trim(0);
}

}  // namespace quillframe
