#pragma once
// Scene objects: a name, a tag, an active flag, a transform and components.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class Runtime;

namespace detail {
// A component as a T, or nullptr: what dynamic_cast<T*> gives. Where a class's T sits in it is the
// same for every object of that class, so outside the browser build the answer is kept per pair
// of classes (a table of the pairs asked for) and a lookup costs a few loads instead of a walk of
// the class tree; the browser build, built for size, casts every time.
#if defined(__EMSCRIPTEN__)
template <typename T>
T* ComponentAs(Component* c) {
  return dynamic_cast<T*>(c);
}
#else
inline constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
std::ptrdiff_t ComponentOffset(Component* c, const std::type_info& to, void* (*cast)(Component*));
template <typename T>
void* CastComponent(Component* c) {
  return dynamic_cast<T*>(c);
}
template <typename T>
T* ComponentAs(Component* c) {
  const std::ptrdiff_t offset = ComponentOffset(c, typeid(T), &CastComponent<T>);
  return offset == kNotA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
}
#endif
}  // namespace detail

class GameObject : public Object {
 public:
  // Creates an object in the active scene (or under `parent`). Creation steps of components
  // added while a scene or template is being built run when the build ends; otherwise at once.
  static GameObject& Create(std::string name, Transform* parent = nullptr);
  // The same, with a transform of a derived kind (the canvas's rectangles).
  template <typename TransformT>
  static GameObject& CreateWith(std::string name, Transform* parent = nullptr);

  ~GameObject() override;

  Transform& transform() const { return *transform_; }

  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) {
    if (tag == tag_) return;
    tag_ = std::move(tag);
    ++tags_;
  }
  // Changes whenever any object's tag does.
  static uint64_t tagVersion() { return tags_; }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // How many times any object has been switched off (SetActive(false) on one that was on) in
  // this process. A pool that finds it unchanged knows that none of its instances went idle.
  static uint64_t hideCount() { return hides_; }
  // How many times any object has been switched on or off (SetActive that changed it).
  static uint64_t switchCount() { return switches_; }
  // Changes whenever any object gains a component or a child or loses one, or something is
  // marked for destruction: what was found by walking objects and their components may be kept
  // while it stays the same.
  static uint64_t structureVersion() { return structure_; }
  // The same for this object and what lies below it: changes whenever it or a descendant gains
  // or loses a component or a child, or something below is marked for destruction.
  uint64_t branchVersion() const { return branchVersion_; }

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args);

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  void GetComponents(std::vector<T*>& out) const;
  // This object and its descendants, depth first; hidden ones only with includeInactive.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;

  const detail::ObjectList<std::unique_ptr<Component>>& components() const { return components_; }

  int sceneId() const { return sceneId_; }

 private:
  friend class Runtime;
  friend class Transform;
  explicit GameObject(std::string&& name);
  static GameObject& CreateImpl(std::string&& name, Transform* parent,
                                std::unique_ptr<Transform> t);
  Component& Attach(std::unique_ptr<Component> c, uint32_t hooks, const std::type_info& type);
  void RecomputeActive(bool parentActive);
  // Something in this object's branch changed: moves the structure version on, and the branch
  // versions of this object and its ancestors with it.
  void BranchChanged();
  void SetSceneRecursive(int sceneId);

  detail::ObjectList<std::unique_ptr<Component>> components_;
  Transform* transform_ = nullptr;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  // A timed routine was started on one of its behaviours: only then is there one to end when
  // the object is hidden or destroyed.
  bool startedRoutines_ = false;
  int sceneId_ = 0;
  size_t slot_ = 0;  // index in the runtime's object list
  uint64_t branchVersion_ = 0;
  static inline uint64_t hides_ = 0;
  static inline uint64_t switches_ = 0;
  static inline uint64_t tags_ = 0;
  static inline uint64_t structure_ = 0;
};

// ---- templates ----

template <typename TransformT>
GameObject& GameObject::CreateWith(std::string name, Transform* parent) {
  return CreateImpl(std::move(name), parent, std::make_unique<TransformT>());
}

template <typename T, typename... Args>
T& GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  static_assert(!std::is_base_of_v<Transform, T>, "an object has exactly one transform");
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *c;
  Attach(std::move(c), HookMaskOf<T>(), typeid(T));
  return ref;
}

template <typename T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* p = detail::ComponentAs<T>(c.get()); p && !c->destroyRequested()) return p;
  }
  return nullptr;
}

template <typename T>
void GameObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : components_) {
    if (auto* p = detail::ComponentAs<T>(c.get()); p && !c->destroyRequested()) out.push_back(p);
  }
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* p = GetComponent<T>()) return p;
  for (Transform* child : transform_->children()) {
    if (T* p = child->gameObject().GetComponentInChildren<T>(includeInactive)) return p;
  }
  return nullptr;
}

template <typename T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents<T>(out);
  for (Transform* child : transform_->children()) {
    child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
  }
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  for (Transform* t = transform_; t; t = t->parent()) {
    if (T* p = t->gameObject().template GetComponent<T>()) return p;
  }
  return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

}  // namespace engine
