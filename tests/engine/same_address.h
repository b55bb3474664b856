#pragma once
// Objects that are always built at one address, one at a time: registries keyed by address must
// tell a newcomer from a dead object that lived there before. (The real allocator reuses
// addresses too, but not on cue, and the address sanitizer never does.)

#include <cstddef>
#include <new>

namespace engine_test {

template <class T>
struct SameAddress {
    static void* operator new(std::size_t size) {
        if (size > sizeof(slot)) throw std::bad_alloc();
        return slot;
    }
    static void operator delete(void*) {}

  private:
    alignas(std::max_align_t) static inline unsigned char slot[512];
};

}  // namespace engine_test
