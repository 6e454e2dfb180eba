#pragma once
// Components and the lifecycle steps the runtime calls on them.

#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Runtime;

// Which lifecycle steps a component type overrides; the runtime only schedules those.
enum HookBits : uint32_t {
  kHookUpdate = 1u << 0,
  kHookLateUpdate = 1u << 1,
  kHookFixedUpdate = 1u << 2,
  kHookTrigger = 1u << 3,
  kHookBehaviour = 1u << 4,  // the component is a Behaviour (it has first-frame steps)
};

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;

  template <typename T>
  T* GetComponent() const;

  // The class name, for log lines ("GameMain", "engine::Animator").
  std::string TypeName() const;

  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  // Which lifecycle steps the component's class overrides (HookBits).
  uint32_t hooks() const { return hooks_; }
  uint64_t serial() const { return serial_; }

 protected:
  Component() = default;

  // Engine hooks, called when the component is attached to its object and when it is about to
  // be deleted. Systems (physics, rendering, animation) register and unregister here.
  virtual void OnAttach() {}
  virtual void OnDetach() {}
  // Called when the object's active-in-hierarchy flag has just changed, before the enable or
  // disable steps; it must not change the hierarchy.
  virtual void OnActiveChanged() {}
  // Game-facing creation and destruction steps; Behaviour exposes them.
  virtual void RunAwake() {}
  virtual void RunOnEnable() {}
  virtual void RunOnDisable() {}
  virtual void RunOnDestroy() {}
  virtual bool IsEnabledFlag() const { return true; }

 private:
  friend class GameObject;
  friend class Runtime;
  friend class Behaviour;
  static constexpr uint32_t kNoSlot = ~0u;
  GameObject* gameObject_ = nullptr;
  uint64_t serial_ = 0;
  uint32_t hooks_ = 0;
  int order_ = 0;
  uint32_t slot_[3] = {kNoSlot, kNoSlot, kNoSlot};  // where it stands in each step list
  uint32_t resting_ = 0;                            // the steps it rests (kHookUpdate, ...)
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable has run and OnDisable has not since
};

// A component with the game's lifecycle: creation, first frame, per frame, late in the frame,
// physics step, trigger entered and destroyed. Only the steps a class overrides are scheduled.
class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;

  // Timed routines owned by this component. They stop when it is destroyed or its object is
  // hidden.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(Coroutine& routine);
  void StopAllCoroutines();

  // A per-frame or late step that would change nothing until something it reads changes may
  // rest: the runtime leaves it out of the frame, at no cost, until Wake(). The behaviour wakes
  // itself wherever what its step reads is changed (its own setters, a watcher); woken by a step
  // that runs earlier in the same frame, it runs in that frame, as it would have.
  void RestUpdate() { Rest(kHookUpdate); }
  void RestLateUpdate() { Rest(kHookLateUpdate); }
  void Wake();
  bool resting() const { return resting_ != 0; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 protected:
  void RunAwake() override { Awake(); }
  void RunOnEnable() override { OnEnable(); }
  void RunOnDisable() override { OnDisable(); }
  void RunOnDestroy() override { OnDestroy(); }
  bool IsEnabledFlag() const override { return enabled_; }

 private:
  friend class Runtime;
  void Rest(uint32_t step);
  bool enabled_ = true;
};

template <typename T>
constexpr uint32_t HookMaskOf() {
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    uint32_t m = kHookBehaviour;
    if (!std::is_same_v<decltype(&T::Update), decltype(&Behaviour::Update)>) m |= kHookUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Behaviour::LateUpdate)>)
      m |= kHookLateUpdate;
    if (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Behaviour::FixedUpdate)>)
      m |= kHookFixedUpdate;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), decltype(&Behaviour::OnTriggerEnter)>)
      m |= kHookTrigger;
    return m;
  } else {
    return 0;
  }
}

}  // namespace engine
