#pragma once
// Small components that dress the course and take no part in the game's logic:
// - TillingMaterial repeats a surface's texture in proportion to the object's size;
// - PartsScaler scales named parts of a model by one common factor;
// - Record frees a list of rigid bodies from their movement constraints and Sphere drives a body
//   forward, both only while the key P is held (on a phone without a keyboard they never act).

#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/rigidbody.h"

namespace game {

// At creation the renderer takes its own copy of its material (others sharing the material keep
// theirs as it is), tiled (world scale x x m_tileSize, world scale z x m_tileSize) times, from the
// object's world scale at that moment: a later change of scale does not tile it again. The copy
// goes with this component: a renderer that stays draws its shared material again.
class TillingMaterial : public engine::Behaviour {
 public:
  // Design time.
  engine::Ref<engine::Renderer> m_meshRenderer;
  float m_tileSize = 1.0f;  // texture repeats per world unit

  void Awake() override;
  void OnDestroy() override;

 private:
  const engine::Material* copy_ = nullptr;  // the copy this component made
};

// Every frame each part takes the local scale (f, f, f), f = its own factor x the common factor,
// and each lock target the reciprocal of the common factor, so what hangs under a part keeps its
// size. A common factor of 0 has no reciprocal: the lock targets are left as they are (said once).
//
// Once it has set them, the scaler rests until what it reads changes: its factor or its lists
// written (each wakes it, as does taking a list's element to write), or a target's scale set by
// anyone else (it watches every target's scale). Woken, it sets them again at its next turn, as
// it would have every frame.
class PartsScaler : public engine::Behaviour, private engine::Transform::ScaleWatcher {
 public:
  struct Scaler {
    engine::Ref<engine::Transform> m_target;
    float m_scale = 1.0f;
  };

  // The common factor: read and written as a float; a write wakes the scaler.
  class Factor {
   public:
    Factor(PartsScaler* owner, float value) : owner_(owner), value_(value) {}
    Factor(const Factor&) = delete;
    Factor& operator=(const Factor& o) { return *this = o.value_; }
    Factor& operator=(float value) {
      value_ = value;
      owner_->InputChanged(false);
      return *this;
    }
    operator float() const { return value_; }  // NOLINT: read as the float it is

   private:
    PartsScaler* owner_;
    float value_;
  };

  // A list the scaler reads: a std::vector whose every way to change it, or to take an element
  // to write, wakes the scaler.
  template <typename T>
  class List : public std::vector<T> {
    using Base = std::vector<T>;

   public:
    explicit List(PartsScaler* owner) : owner_(owner) {}
    List(const List&) = delete;
    List& operator=(const List& o) { return *this = static_cast<const Base&>(o); }
    List& operator=(const Base& o) {
      Edit() = o;
      return *this;
    }
    List& operator=(std::initializer_list<T> o) {
      Edit() = o;
      return *this;
    }
    void push_back(const T& v) { Edit().push_back(v); }
    void push_back(T&& v) { Edit().push_back(std::move(v)); }
    template <typename... A>
    T& emplace_back(A&&... a) {
      return Edit().emplace_back(std::forward<A>(a)...);
    }
    void pop_back() { Edit().pop_back(); }
    void clear() { Edit().clear(); }
    void resize(size_t n) { Edit().resize(n); }
    template <typename... A>
    void assign(A&&... a) {
      Edit().assign(std::forward<A>(a)...);
    }
    template <typename... A>
    auto insert(A&&... a) {
      return Edit().insert(std::forward<A>(a)...);
    }
    template <typename... A>
    auto erase(A&&... a) {
      return Edit().erase(std::forward<A>(a)...);
    }
    void swap(Base& o) { Edit().swap(o); }
    T& operator[](size_t i) { return Edit()[i]; }
    const T& operator[](size_t i) const { return Base::operator[](i); }
    T& at(size_t i) { return Edit().at(i); }
    const T& at(size_t i) const { return Base::at(i); }
    T& front() { return Edit().front(); }
    const T& front() const { return Base::front(); }
    T& back() { return Edit().back(); }
    const T& back() const { return Base::back(); }
    T* data() { return Edit().data(); }
    const T* data() const { return Base::data(); }
    auto begin() { return Edit().begin(); }
    auto begin() const { return Base::begin(); }
    auto end() { return Edit().end(); }
    auto end() const { return Base::end(); }

   private:
    Base& Edit() {
      owner_->InputChanged(true);
      return *this;
    }
    PartsScaler* owner_;
  };

  // Design time.
  List<Scaler> m_scalers{this};
  List<engine::Ref<engine::Transform>> m_lockTarget{this};
  Factor m_scale{this, 1.0f};  // read every frame

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  ~PartsScaler() override;

 private:
  bool zeroLogged_ = false;
  // The targets whose scale it watches, as its lists stood when it last looked at them.
  bool listsChanged_ = true;
  std::vector<engine::Transform::ScaleWatch> watches_;
  void InputChanged(bool lists);
  void OnScaleChanged() override { Wake(); }
  void WatchTargets();
  void DropWatches();
};

// While P is held, each physics step clears every constraint of the listed bodies; they stay
// cleared.
class Record : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Rigidbody>> m_list;  // design time

  void Moving();
  void FixedUpdate() override;
};

// While P is held, each physics step moves the body straight along the world's forward axis by
// m_Velo x the step's length (written directly, not pushed).
class Sphere : public engine::Behaviour {
 public:
  // Design time.
  float m_Velo = 1.0f;  // world units per second
  engine::Ref<engine::Rigidbody> m_rigid;

  void FixedUpdate() override;

 private:
  bool missingLogged_ = false;
};

}  // namespace game
