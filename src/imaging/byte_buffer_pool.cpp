/*
 * Keeps large byte buffers in one mutex-guarded list so that memory touched by one user can serve
 * the next. Taking a buffer moves it out of the list, so it belongs either to the pool or to its
 * user, and it comes back only through recycling.
 */
#include "imaging/byte_buffer_pool.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace quillframe {

namespace {

constexpr std::size_t kMinPooledBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxPooledBuffers = 4;

struct Pool {
    std::mutex mutex;
    std::vector<ByteBuffer> buffers;
};

Pool& pool() {
    static Pool instance;
    return instance;
}

}  // namespace

ByteBuffer take_byte_buffer(std::size_t size) {
    ByteBuffer chosen;
    {
        std::lock_guard guard(pool().mutex);
        auto& buffers = pool().buffers;
        auto best = buffers.end();
        // Best fit: with buffers of 4 MiB and 9 MiB kept, a request for 3 MiB takes the 4 MiB one.
        for (auto it = buffers.begin(); it != buffers.end(); ++it) {
            if (it->capacity() >= size && (best == buffers.end() || it->capacity() < best->capacity())) best = it;
        }
        if (best != buffers.end()) {
            chosen = std::move(*best);
            buffers.erase(best);
        }
    }
    // Allocates only when no kept buffer fitted, and does so after the lock is released.
    chosen.resize(size);
    return chosen;
}

void recycle_byte_buffer(ByteBuffer buffer) {
    if (buffer.capacity() < kMinPooledBytes) return;
    buffer.clear();
    std::lock_guard guard(pool().mutex);
    auto& buffers = pool().buffers;
    buffers.push_back(std::move(buffer));
    if (buffers.size() > kMaxPooledBuffers) {
        auto smallest = std::min_element(buffers.begin(), buffers.end(),
                                         [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
        buffers.erase(smallest);
    }
}

void drop_pooled_byte_buffers() {
    // Declared before the guard and so destroyed after it: the buffers are freed with the mutex
    // already released.
    std::vector<ByteBuffer> dropped;
    std::lock_guard guard(pool().mutex);
    dropped.swap(pool().buffers);
}

std::size_t pooled_byte_buffer_bytes() {
    std::lock_guard guard(pool().mutex);
    std::size_t bytes = 0;
    for (const auto& buffer : pool().buffers) bytes += buffer.capacity();
    return bytes;
}

}  // namespace quillframe
