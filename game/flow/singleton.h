#pragma once
// Access to classes that exist once: `X::Instance()`.
//
// SingletonBehaviour<T> is the base of the game's one-per-game components. It registers the first
// instance that is created, destroys later duplicates (their whole scene object), can keep its
// instance alive across scene loads, and when asked for an instance that does not exist yet it
// searches the loaded scenes for one.
//
// Singleton<T> is the base of plain objects that live for the whole process.

#include "engine/engine.h"

namespace game {

template <typename T>
class SingletonBehaviour : public engine::Behaviour {
 public:
  // The registered instance; with an empty slot, the first active T in the loaded scenes (which
  // is then registered). Nothing found: the warning "Instance Access Failed" and nullptr.
  static T* Instance() {
    if (T* live = instance.get()) return live;
    instance = engine::Runtime::Current().template FindObjectOfType<T>();
    if (!instance) {
      engine::Log::Warning("Instance Access Failed");
      return nullptr;
    }
    return instance.get();
  }

  // Design time: keep the instance's scene object alive across scene loads.
  bool m_IsDontDestory = false;

  // Subclasses with a creation step of their own call this one first.
  void Awake() override {
    CheckInstance();
    DontDestroyCheck();
  }

 protected:
  // Registers this component, or destroys its object as a duplicate. True when this component
  // is (now) the instance.
  bool CheckInstance() {
    if (!instance) {
      instance = static_cast<T*>(this);
      return true;
    }
    if (Instance() == static_cast<T*>(this)) return true;
    engine::Destroy(gameObject());
    return false;
  }

 private:
  void DontDestroyCheck() {
    if (m_IsDontDestory) engine::DontDestroyOnLoad(gameObject());
  }

  // One slot per type argument; a destroyed component reads as an empty slot.
  static inline engine::Ref<T> instance;
};

template <typename T>
class Singleton {
 public:
  // Made once, by default construction, on first use; never replaced or released.
  static T& Instance() {
    static T* const the = new T();  // lives until the process ends, like the static it stands for
    return *the;
  }

 protected:
  Singleton() = default;
};

}  // namespace game
