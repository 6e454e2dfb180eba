#pragma once
// Transforms: the parent chain, local and world placement. Every scene object has exactly one.

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Transform : public Component {
 public:
  // Local placement, relative to the parent.
  // Setting what a transform already holds (to the bit) changes nothing and tells no one: what
  // was worked out from it stays right.
  virtual Vector3 localPosition() const { return localPosition_; }
  virtual void SetLocalPosition(const Vector3& p) {
    if (SameBits(localPosition_, p)) return;
    localPosition_ = p;
    Touch();
  }
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) {
    if (SameBits(localRotation_, q)) return;
    localRotation_ = q;
    Touch();
  }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) {
    if (SameBits(localScale_, s)) return;
    localScale_ = s;
    Touch();
    if (scaleWatch_) TellScaleWatchers();
  }
  Vector3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vector3& d) { SetLocalRotation(math::Euler(d)); }

  // Something told whenever this transform's world placement may have changed: its own
  // placement, its parent, or any ancestor's placement. A moved transform tells the watchers on
  // itself and on its descendants at once, and costs nothing more when none are below it. A
  // watcher must not change the hierarchy from OnPlacementChanged.
  class PlacementWatcher {
   public:
    virtual void OnPlacementChanged() = 0;

   protected:
    ~PlacementWatcher() = default;
  };
  void AddPlacementWatcher(PlacementWatcher& w);
  // `objectAlive`: false while the watcher's object is being deleted, when the ancestors may be
  // gone already (the runtime takes a dying branch's watchers off its living ancestors itself).
  void RemovePlacementWatcher(PlacementWatcher& w, bool objectAlive = true);

  // Something told whenever this transform's own local scale takes other bits, whoever sets it
  // (a step that sets the scale may rest until someone else changes it). A watcher must not add
  // or take off scale watchers from OnScaleChanged.
  class ScaleWatcher {
   public:
    virtual void OnScaleChanged() = 0;

   protected:
    ~ScaleWatcher() = default;
  };
  // What AddScaleWatcher hands back: enough to take the watcher off without the transform, which
  // may be gone by then (a transform that goes takes its watches with it).
  struct ScaleWatch {
    uint32_t index = 0;
    uint32_t generation = 0;
  };
  ScaleWatch AddScaleWatcher(ScaleWatcher& w);
  static void RemoveScaleWatch(ScaleWatch watch);
  ~Transform() override;

  // False when this transform or an ancestor is placed by something watchers are not told about
  // (canvas rectangles, placed by their anchors): a watcher must then look again every time.
  bool placementTracked() const;
  // This transform itself is placed by something watchers are not told about (a rectangle).
  bool untrackedPlacement() const { return untrackedPlacement_; }

  // World placement.
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return math::EulerAngles(rotation()); }
  void SetEulerAngles(const Vector3& d) { SetRotation(math::Euler(d)); }
  Vector3 lossyScale() const;
  // Kept between changes: reading it again, or a descendant's, costs nothing more.
  Matrix4 localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }

  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }

  // Turn so that +z points at `worldPoint`, with `worldUp` as up.
  void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3(0, 1, 0));
  void LookAt(const Transform& target) { LookAt(target.position()); }

  // Hierarchy. With worldPositionStays the object keeps its world placement.
  Transform* parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const detail::ObjectList<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetAsLastSibling();
  Transform& root();
  // A direct child by name, or a path "a/b/c" of names; nullptr when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;

 protected:
  // Bit for bit: 0 and -0 differ, and a NaN equals itself.
  template <typename T>
  static bool SameBits(const T& a, const T& b) {
    return SameBytes<sizeof(T)>(&a, &b);
  }
  template <size_t N>
  static bool SameBytes(const void* a, const void* b) {
    static_assert(N % 4 == 0);
    const char* x = static_cast<const char*>(a);
    const char* y = static_cast<const char*>(b);
    uint64_t differ = 0;
    size_t i = 0;
    for (; i + 8 <= N; i += 8) {
      uint64_t u, v;
      std::memcpy(&u, x + i, 8);
      std::memcpy(&v, y + i, 8);
      differ |= u ^ v;
    }
    for (; i < N; i += 4) {
      uint32_t u, v;
      std::memcpy(&u, x + i, 4);
      std::memcpy(&v, y + i, 4);
      differ |= u ^ v;
    }
    return differ == 0;
  }
  // The world placement of a transform placed unseen (untrackedPlacement_), worked out afresh;
  // a kind that knows when its inputs change may keep it.
  virtual Matrix4 UntrackedWorld() const;
  virtual Matrix4 UntrackedWorldInverse() const { return glm::inverse(UntrackedWorld()); }
  // What localToWorldMatrix multiplies out: the local placement as a matrix.
  Matrix4 LocalMatrix() const;
  // Records a change of the local placement (and so of the world placement below it).
  void Touch() {
    if (worldValid_ || kept_) ForgetWorld();
    if (watchedBelow_) TellWatchers();
  }
  bool untrackedPlacement_ = false;  // placed by something watchers are not told about
  Vector3 localPosition_{0.0f};

 private:
  friend class GameObject;
  friend class Runtime;
  Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 localScale_{1.0f};
  uint32_t scaleWatch_ = 0;  // the first of its scale watches (0: none)
  void TellWatchers();
  void TellScaleWatchers();
  // SetParent(parent, false) of a transform just made, with no parent, children or watchers:
  // what SetParent does, less what cannot apply to it (it is nobody's ancestor and nothing
  // below it keeps a world matrix or watches).
  void SetFirstParent(Transform& parent);
  // Drops the kept world matrix, rotation and scale of this transform and of every descendant
  // that keeps any. A transform keeps each only while its parent does (or has none), so the walk
  // stops where none is kept.
  void ForgetWorld();
  // Adds `n` (which may be negative) to the watcher counts of this transform and its ancestors.
  void CountWatchers(int64_t n);

  Transform* parent_ = nullptr;
  detail::ObjectList<Transform*> children_;
  // The watchers on this transform, in the order they came: the first (most transforms have
  // one at most, and it asks the heap for nothing), then the others. The others are empty while
  // there is no first.
  PlacementWatcher* watcher_ = nullptr;
  std::vector<PlacementWatcher*> watchers_;
  int64_t watchedBelow_ = 0;  // watchers on this transform and its descendants
  // localToWorldMatrix as last worked out, while nothing above or here has changed since (never
  // kept under canvas rectangles, whose placement changes unseen).
  mutable Matrix4 world_{1.0f};
  mutable bool worldValid_ = false;
  // rotation() and lossyScale() as last worked out, on the same terms (they read only the local
  // rotations and scales up the chain, which a rectangle holds as any transform does).
  enum : uint8_t { kKeptRotation = 1, kKeptScale = 2 };
  mutable uint8_t kept_ = 0;
  mutable Quaternion worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vector3 worldScale_{1.0f};
};

}  // namespace engine
