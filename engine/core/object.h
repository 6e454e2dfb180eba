#pragma once
// Scene objects and components share one base: a name and a life token that weak references
// watch. Destruction is deferred to the end of the frame; from then on every reference to the
// object reads as empty.

#include <memory>
#include <string>
#include <utility>

namespace engine {

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // False once the runtime has destroyed the object (at the end of the frame of Destroy).
  bool alive() const { return life_->alive; }
  // True from Destroy() until the end of the frame.
  bool destroyRequested() const { return life_->destroyRequested; }

  struct Life {
    bool alive = true;
    bool destroyRequested = false;
  };
  const std::shared_ptr<Life>& life() const { return life_; }

 protected:
  explicit Object(std::string name = {});
  void MarkDead() { life_->alive = false; }
  void MarkDestroyRequested() { life_->destroyRequested = true; }

 private:
  std::string name_;
  std::shared_ptr<Life> life_;
};

// A weak handle to a scene object or component. It reads as empty (nullptr, false) once its
// target has been destroyed. Copying a Ref never allocates.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: a Ref is assigned from nullptr like a pointer
  Ref(T* p) : ptr_(p), life_(p ? p->life() : nullptr) {}  // NOLINT
  Ref(T& p) : ptr_(&p), life_(p.life()) {}                // NOLINT
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.get()), life_(o.get() ? o.get()->life() : nullptr) {}  // NOLINT

  T* get() const { return (ptr_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<Object::Life> life_;
};

}  // namespace engine
