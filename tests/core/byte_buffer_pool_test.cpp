/*
 * Checks the pool that keeps large byte buffers for reuse, and the memory mapping behind a large
 * ByteBuffer. The pool tests give buffers back with recycle_byte_buffer and watch the kept total;
 * as that state is shared by the whole process, they start and end by dropping what is kept.
 */
#include "imaging/byte_buffer_pool.h"
#include "imaging/byte_buffer.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace quillframe {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

/// True when the page holding `address` is mapped in this process.
bool is_mapped(const void* address) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // mincore needs a page-aligned start, so the offset bits are cleared: with 4096-byte pages
    // 0x12345 becomes 0x12000. The call fails for an unmapped page, so its return value is the
    // answer and resident is ignored.
    auto* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) & ~(page - 1));
    unsigned char resident = 0;
    return ::mincore(start, 1, &resident) == 0;
}

TEST(ByteBufferPool, KeepsAFewLargeBuffersForTheNextCaptureAndFreesThemAllOnRequest) {
    drop_pooled_byte_buffers();
    const struct {
        const char* name;
        std::vector<std::size_t> recycled;  // capacities given back, in order
        std::size_t kept;                   // bytes kept afterwards
    } cases[] = {
        {"small buffers are freed at once", {4096, kMiB - 1}, 0},
        {"large ones are kept", {kMiB, 3 * kMiB}, 4 * kMiB},
        {"beyond four the smallest goes", {2 * kMiB, 5 * kMiB, 3 * kMiB, 4 * kMiB, 6 * kMiB}, 18 * kMiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the last case 2 + 5 + 3 + 4 + 6 is 20 MiB; the fifth buffer pushes out the 2 MiB one,
        // leaving 18.
        for (const std::size_t size : c.recycled) recycle_byte_buffer(ByteBuffer(size));
        EXPECT_EQ(pooled_byte_buffer_bytes(), c.kept);
        drop_pooled_byte_buffers();
        EXPECT_EQ(pooled_byte_buffer_bytes(), 0U);
    }
}

TEST(ByteBufferPool, HandsOutTheSmallestKeptBufferThatFits) {
    drop_pooled_byte_buffers();
    recycle_byte_buffer(ByteBuffer(8 * kMiB));
    recycle_byte_buffer(ByteBuffer(2 * kMiB));
    recycle_byte_buffer(ByteBuffer(4 * kMiB));
    ByteBuffer taken = take_byte_buffer(3 * kMiB);
    EXPECT_EQ(taken.size(), 3 * kMiB);
    EXPECT_EQ(taken.capacity(), 4 * kMiB);
    // Of the 14 MiB kept, the 4 MiB buffer was handed out whole although only 3 were asked for.
    EXPECT_EQ(pooled_byte_buffer_bytes(), 10 * kMiB);
    ByteBuffer fresh = take_byte_buffer(9 * kMiB);
    EXPECT_EQ(fresh.size(), 9 * kMiB) << "nothing kept is large enough: a new one";
    EXPECT_EQ(pooled_byte_buffer_bytes(), 10 * kMiB);
    drop_pooled_byte_buffers();
}

TEST(ByteBuffer, ALargeBufferIsAMappingOfItsOwnThatIsGoneOnceFreed) {
    const std::uint8_t* large_address = nullptr;
    {
        ByteBuffer large(kLargeBlockBytes + 123);
        large.front() = 1;
        large.back() = 2;
        EXPECT_EQ(large.front() + large.back(), 3);
        // Outlives the buffer as a bare address to ask about; it must not be read through once the
        // block ends.
        large_address = large.data();
        EXPECT_TRUE(is_mapped(large_address));
        ByteBuffer small(1000, 7);
        EXPECT_EQ(small[999], 7);
    }
    EXPECT_FALSE(is_mapped(large_address)) << "freeing it gave the pages back to the system";
}

}  // namespace
}  // namespace quillframe
