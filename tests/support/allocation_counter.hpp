#pragma once
// Counts every allocation through the replaceable global operators new, so a test can show that
// some work never touches the heap, or how much of it it takes. Replacing them defines them for
// the whole program: include this in one source file of a test program only.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// How many allocations, and how many bytes they asked for, since the program started.
std::size_t allocations = 0;
std::size_t allocated_bytes = 0;
}  // namespace

// The deletes stay out of line: inlined into a caller, their free() of what operator new returned
// reads to the compiler as a mismatched pair.
void* operator new(std::size_t size) {
    ++allocations;
    allocated_bytes += size;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
// Every other form too, so that whatever a library allocates with one form and frees with another
// (Mesa's shader compiler does) meets the same malloc and free, and is counted.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    allocated_bytes += size;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
