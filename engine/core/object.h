#pragma once
// Scene objects and components share one base: a name and a life token that weak references
// watch. Destruction is deferred to the end of the frame; from then on every reference to the
// object reads as empty. A reference is two words of plain data: copying one, or a callback that
// holds one, allocates nothing.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // False once the runtime has destroyed the object (at the end of the frame of Destroy).
  bool alive() const { return alive_; }
  // True from Destroy() until the end of the frame.
  bool destroyRequested() const { return destroyRequested_; }

  // Tells whether an object still lives, also after it has been deleted. Every object holds a
  // slot of a table that outlives all objects; a slot's generation moves on when its object
  // dies, so a Life of a dead object never matches again, even once the slot serves another.
  // Plain data: copying one costs nothing and never allocates.
  struct Life {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never a living generation
    bool alive() const;
  };
  Life life() const { return life_; }

  // Objects and components come and go by the thousand when a scene is loaded: their memory is
  // kept, size by size, for the next ones, so that building a scene again takes back what the old
  // one gave up instead of asking the heap once per object (object.cpp).
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  static void* operator new(std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
  }
  static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept {
    ::operator delete(p, align);
  }

 protected:
  // Components are made without a name; an object's name is handed down, never copied.
  Object() { TakeLife(); }
  explicit Object(std::string&& name) : name_(std::move(name)) { TakeLife(); }
  void MarkDead();
  void TakeLife();
  void MarkDestroyRequested() { destroyRequested_ = true; }

 private:
  std::string name_;
  Life life_;
  bool alive_ = true;
  bool destroyRequested_ = false;
};

namespace detail {
// The generation of every slot of the table of lives; never freed, so that references held in
// static storage may still ask at exit.
inline std::vector<uint32_t>& LifeGenerations() {
  static auto* generations = new std::vector<uint32_t>();
  return *generations;
}
// The blocks objects are made in (Object::operator new), also for the lists every object keeps
// (its components, a transform's children), which a scene's build makes by the thousand.
void* TakeObjectBlock(std::size_t size);
void GiveObjectBlock(void* p, std::size_t size) noexcept;

template <typename T>
struct ObjectListAllocator {
  using value_type = T;
  ObjectListAllocator() = default;
  template <typename U>
  ObjectListAllocator(const ObjectListAllocator<U>&) {}  // NOLINT: rebinding, as std::allocator
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(TakeObjectBlock(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { GiveObjectBlock(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const ObjectListAllocator<U>&) const {
    return true;
  }
};

// A list an object keeps, in the objects' blocks.
template <typename T>
using ObjectList = std::vector<T, ObjectListAllocator<T>>;
}  // namespace detail

inline bool Object::Life::alive() const {
  return generation != 0 && detail::LifeGenerations()[index] == generation;
}

// A weak handle to a scene object or component. It reads as empty (nullptr, false) once its
// target has been destroyed. Copying a Ref never allocates.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: a Ref is assigned from nullptr like a pointer
  Ref(T* p) : ptr_(p), life_(p ? p->life() : Object::Life{}) {}  // NOLINT
  Ref(T& p) : ptr_(&p), life_(p.life()) {}                       // NOLINT
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}  // NOLINT

  T* get() const { return (ptr_ && life_.alive()) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  Object::Life life_;
};

}  // namespace engine
