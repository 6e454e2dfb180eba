#pragma once
// Counts every heap allocation of the program: the global operator new and new[] are replaced
// here. Include this header in exactly one file of a benchmark program (each program is one
// file), then read bench::Allocations() before and after what is measured.

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {

inline std::atomic<long long>& AllocationCounter() {
  static std::atomic<long long> count{0};
  return count;
}

// Allocations made so far.
inline long long Allocations() { return AllocationCounter().load(std::memory_order_relaxed); }

}  // namespace bench

// The counting replacements of the global allocation functions pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  bench::AllocationCounter().fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  bench::AllocationCounter().fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
