#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace sb {

// Hands out small blocks from large chunks, with a free list per 16-byte size class.
// Components come from here so that those made one after another lie side by side in
// memory: the frame passes then walk memory in order instead of hopping across the heap.
class SmallObjectArena {
  public:
    static constexpr size_t kGranule = 16;
    static constexpr size_t kMaxSize = 1024;  // larger blocks go to the general heap
    static constexpr size_t kChunkSize = 64 * 1024;

    SmallObjectArena() = default;
    SmallObjectArena(const SmallObjectArena&) = delete;
    SmallObjectArena& operator=(const SmallObjectArena&) = delete;

    void* allocate(size_t size);
    void deallocate(void* p, size_t size) noexcept;

  private:
    struct FreeBlock {
        FreeBlock* next;
    };
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    std::byte* cursor_ = nullptr;
    std::byte* end_ = nullptr;
    std::array<FreeBlock*, kMaxSize / kGranule + 1> free_{};
};

}  // namespace sb
