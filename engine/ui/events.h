#pragma once
// Pointer events and listener lists of the canvas's controls.

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/math/math.h"

namespace engine {

class GameObject;
class Input;

struct PointerEventData {
  Vector2 position{0.0f};  // screen pixels
  Vector2 pressPosition{0.0f};
  Vector2 delta{0.0f};
  GameObject* pressed = nullptr;  // the object that took the press
};

// Controls implement the parts they need.
class IPointerHandler {
 public:
  virtual ~IPointerHandler() = default;
  virtual void OnPointerDown(PointerEventData&) {}
  virtual void OnPointerUp(PointerEventData&) {}
  virtual void OnPointerClick(PointerEventData&) {}
  virtual void OnDrag(PointerEventData&) {}
  // A scroll view took the press over (it moved too far to be a tap): neither a release nor a
  // click follows. By default the control lets go as on a release.
  virtual void OnPointerCancel(PointerEventData& e) { OnPointerUp(e); }
  // Whether the control keeps a drag that has moved `moved` screen pixels from the press, rather
  // than give it to a scroll view it lies in (a slider keeps drags along its own axis).
  virtual bool KeepsDrag(const Vector2& moved) const {
    (void)moved;
    return false;
  }
  // Whether the control takes the pointer now (enabled, interactable).
  virtual bool TakesPointer() const { return true; }
};

// Controls that keep the keyboard while selected (text fields). The pointer router selects one
// when it is clicked, feeds it each frame's keys, and deselects it when the pointer goes down
// anywhere else or it asks to be let go.
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  // Once per frame while selected. Returns false to be deselected.
  virtual bool OnUpdateSelected(const Input&) { return true; }
  // At the end of every frame while selected, after the layout has placed everything (a text
  // field tells the platform where it is now).
  virtual void OnFrameEndSelected() {}
};

// An event with listeners. Listeners added or removed while it fires take effect next time.
template <typename... Args>
class Signal {
 public:
  using Fn = std::function<void(Args...)>;
  int AddListener(Fn fn) {
    int id = next_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
  }
  void RemoveListener(int id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
      if (it->id == id) {
        listeners_.erase(it);
        return;
      }
    }
  }
  void RemoveAllListeners() { listeners_.clear(); }
  void Invoke(Args... args) {
    if (listeners_.empty()) return;
    auto copy = listeners_;
    for (auto& l : copy) l.fn(args...);
  }
  size_t listenerCount() const { return listeners_.size(); }

 private:
  struct L {
    int id;
    Fn fn;
  };
  std::vector<L> listeners_;
  int next_ = 1;
};

}  // namespace engine
