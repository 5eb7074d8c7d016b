#include "platform/core/SmallObjectArena.h"

#include <new>

namespace sb {

void* SmallObjectArena::allocate(size_t size) {
    size_t rounded = (size + kGranule - 1) / kGranule * kGranule;
    if (rounded > kMaxSize) return ::operator new (size, std::align_val_t{kGranule});
    size_t cls = rounded / kGranule;
    if (FreeBlock* b = free_[cls]) {
        free_[cls] = b->next;
        return b;
    }
    if (cursor_ == nullptr || static_cast<size_t>(end_ - cursor_) < rounded) {
        // new[] of std::byte is aligned for any fundamental type (16 on x86-64).
        // Not zeroed: every block is built over before it is read.
        chunks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[kChunkSize]));
        cursor_ = chunks_.back().get();
        end_ = cursor_ + kChunkSize;
    }
    void* p = cursor_;
    cursor_ += rounded;
    return p;
}

void SmallObjectArena::deallocate(void* p, size_t size) noexcept {
    if (!p) return;
    size_t rounded = (size + kGranule - 1) / kGranule * kGranule;
    if (rounded > kMaxSize) {
        ::operator delete (p, std::align_val_t{kGranule});
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = free_[rounded / kGranule];
    free_[rounded / kGranule] = b;
}

}  // namespace sb
