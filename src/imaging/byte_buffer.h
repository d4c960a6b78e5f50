#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace quillframe {

/// Blocks at least this large are mapped on their own and given back to the system when freed.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

/// `bytes` of memory for a pixel or PNG buffer: a block of `kLargeBlockBytes` or more is a mapping
/// of its own backed by huge pages where the system allows, so it costs ~7 ms rather than ~90 ms
/// of page faults per 32 MiB to fill and leaves nothing behind in the heap once freed. Throws
/// std::bad_alloc like `operator new`.
void* allocate_buffer_bytes(std::size_t bytes);
/// Frees what `allocate_buffer_bytes(bytes)` returned.
void free_buffer_bytes(void* block, std::size_t bytes) noexcept;

/// An allocator that leaves new bytes uninitialised, so sizing a pixel buffer that is about to
/// be overwritten costs no extra pass over the memory, and maps large buffers on their own.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)

    T* allocate(std::size_t count) { return static_cast<T*>(allocate_buffer_bytes(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { free_buffer_bytes(block, count * sizeof(T)); }

    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;  // default-initialised: no zeroing
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

using ByteBuffer = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

}  // namespace quillframe
