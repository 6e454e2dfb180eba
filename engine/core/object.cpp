#include "engine/core/object.h"

#include <algorithm>

namespace engine {

namespace {

// Slots whose objects have died, to be handed out again under a new generation.
std::vector<uint32_t>& FreeSlots() {
  static auto* slots = new std::vector<uint32_t>();
  return *slots;
}

// Blocks of one size, kept after their objects are deleted. Sizes are rounded up to the grain;
// larger objects (an effect's system, which is made in play) go to the heap as they come, so
// that what a torn-down scene gave up serves them too. A size's blocks are taken from the heap in
// chunks that double from one block up to 4 KB or 64 blocks, so a size few objects have costs no
// more than it did, and are never given back: a scene built again fits in what the last one
// left. Objects are made and deleted on the runtime's thread only, as their table of lives
// already requires. Under the address sanitizer every object comes from the heap, so that a use
// after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_OBJECT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_OBJECT_POOL 0
#endif
#endif
#ifndef ENGINE_OBJECT_POOL
#define ENGINE_OBJECT_POOL 1
#endif

#if ENGINE_OBJECT_POOL
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 512;
constexpr std::size_t kLargestChunkBytes = 4096;
constexpr std::size_t kLargestChunk = 64;  // blocks

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;
  std::size_t nextChunk = 1;  // blocks
};

// Constant-initialised and never destroyed (it holds plain data): objects deleted at exit, after
// every static, still give their blocks back here, and no call asks whether it is made yet.
constinit SizeClass sizeClasses[kLargest / kGrain + 1] = {};
SizeClass* SizeClasses() { return sizeClasses; }

std::size_t Rounded(std::size_t size) { return (size + kGrain - 1) / kGrain * kGrain; }

void* TakeBlock(std::size_t size) {
  const std::size_t block = Rounded(size);
  SizeClass& c = SizeClasses()[block / kGrain];
  if (!c.free) {
    const std::size_t n = c.nextChunk;
    char* chunk = static_cast<char*>(::operator new(n* block));
    for (std::size_t i = n; i-- > 0;) {
      auto* b = reinterpret_cast<FreeBlock*>(chunk + i * block);
      b->next = c.free;
      c.free = b;
    }
    c.nextChunk =
        std::max<std::size_t>(1, std::min({kLargestChunk, n * 2, kLargestChunkBytes / block}));
  }
  FreeBlock* b = c.free;
  c.free = b->next;
  return b;
}

void GiveBlock(void* p, std::size_t size) {
  SizeClass& c = SizeClasses()[Rounded(size) / kGrain];
  auto* b = static_cast<FreeBlock*>(p);
  b->next = c.free;
  c.free = b;
}
#endif

}  // namespace

namespace detail {

void* TakeObjectBlock(std::size_t size) {
#if ENGINE_OBJECT_POOL
  if (size <= kLargest) return TakeBlock(size);
#endif
  return ::operator new(size);
}

void GiveObjectBlock(void* p, std::size_t size) noexcept {
  if (!p) return;
#if ENGINE_OBJECT_POOL
  if (size <= kLargest) {
    GiveBlock(p, size);
    return;
  }
#endif
  static_cast<void>(size);
  ::operator delete(p);
}

}  // namespace detail

void* Object::operator new(std::size_t size) { return detail::TakeObjectBlock(size); }

void Object::operator delete(void* p, std::size_t size) noexcept {
  detail::GiveObjectBlock(p, size);
}

void Object::TakeLife() {
  std::vector<uint32_t>& generations = detail::LifeGenerations();
  std::vector<uint32_t>& free = FreeSlots();
  if (free.empty()) {
    life_.index = static_cast<uint32_t>(generations.size());
    generations.push_back(1);
  } else {
    life_.index = free.back();
    free.pop_back();
  }
  life_.generation = generations[life_.index];
}

Object::~Object() { MarkDead(); }

void Object::MarkDead() {
  if (!alive_) return;
  alive_ = false;
  uint32_t& generation = detail::LifeGenerations()[life_.index];
  // Generation 0 means "never alive": skip it when the count wraps.
  if (++generation == 0) generation = 1;
  FreeSlots().push_back(life_.index);
}

}  // namespace engine
