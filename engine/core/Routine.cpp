#include "engine/core/Routine.h"

#include <array>
#include <new>

namespace engine {

namespace {

// Frames are grouped by size in steps of 64 bytes up to 2 KiB; a routine with a larger frame (a
// very long body with many locals) goes to the heap as usual. A returned frame is kept on its
// group's free list for the next routine of that size, so the pool only grows to the largest
// number of routines alive at once. The engine runs its routines on one thread, so the lists are plain.
constexpr std::size_t Step = 64;
constexpr std::size_t Groups = 32;

struct FreeFrame {
    FreeFrame* next;
};

std::array<FreeFrame*, Groups>& FreeLists() {
    static std::array<FreeFrame*, Groups> lists{};
    return lists;
}

std::size_t GroupOf(std::size_t size) {
    return (size + Step - 1) / Step - 1;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t group = GroupOf(size);
    if (group >= Groups) {
        return ::operator new(size);
    }
    FreeFrame*& head = FreeLists()[group];
    if (head != nullptr) {
        FreeFrame* frame = head;
        head = frame->next;
        return frame;
    }
    return ::operator new((group + 1) * Step);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t group = GroupOf(size);
    if (group >= Groups) {
        ::operator delete(frame);
        return;
    }
    FreeFrame*& head = FreeLists()[group];
    head = new (frame) FreeFrame{head};
}

}  // namespace engine
