// The heap a bench's work takes, from a count of every allocation of the
// program (operator new and delete replaced). Included by one file of each
// bench program that measures memory: the replacements are the program's.
#pragma once
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> live{0}, peak{0};

}  // namespace

// Every allocation of the program is counted. Kept out of line: the
// compiler must not pair a new-expression with the free inside.
__attribute__((noinline)) void* operator new(size_t n) {
    void* p = std::malloc(n);
    if (p == nullptr)
        throw std::bad_alloc();
    const size_t now = live += malloc_usable_size(p);
    size_t was = peak.load();
    while (now > was && !peak.compare_exchange_weak(was, now)) {
    }
    return p;
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    if (p == nullptr)
        return;
    live -= malloc_usable_size(p);
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

constexpr double MIB = 1 << 20;

// The heap a piece of work takes beyond what was in use when it began.
template <typename F>
double peak_of(F&& work) {
    const size_t before = live.load();
    peak = before;
    work();
    return double(peak.load() - before);
}

}  // namespace
