#include "imaging/byte_buffer.h"

#include <sys/mman.h>

#include <new>

namespace quillframe {

namespace {

std::size_t mapped_length(std::size_t bytes) {
    return (bytes + kLargeBlockBytes - 1) / kLargeBlockBytes * kLargeBlockBytes;
}

}  // namespace

void* allocate_buffer_bytes(std::size_t bytes) {
    if (bytes < kLargeBlockBytes) return ::operator new(bytes);
    // A whole number of huge pages: the kernel then places the mapping on a huge-page boundary.
    const std::size_t length = mapped_length(bytes);
    void* block = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    // Advice only: without transparent huge pages the block is simply made of small pages.
    ::madvise(block, length, MADV_HUGEPAGE);
    return block;
}

void free_buffer_bytes(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes < kLargeBlockBytes) {
        ::operator delete(block);
        return;
    }
    ::munmap(block, mapped_length(bytes));
}

}  // namespace quillframe
