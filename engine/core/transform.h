#pragma once
// Transforms: the parent chain, local and world placement. Every scene object has exactly one.

#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Transform : public Component {
 public:
  // Local placement, relative to the parent.
  virtual Vector3 localPosition() const { return localPosition_; }
  virtual void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Touch();
  }
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) {
    localRotation_ = q;
    Touch();
  }
  const Vector3& localScale() const { return localScale_; }
  virtual void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Touch();
  }
  Vector3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vector3& d) { SetLocalRotation(math::Euler(d)); }

  // A stamp that changes whenever this transform's world placement may have changed: its own
  // placement, its parent, or any ancestor's placement. Equal stamps mean an unchanged placement,
  // so systems can keep what they computed from it. Canvas rectangles, placed by their anchors,
  // give a new stamp every time.
  uint64_t placementStamp() const;

  // World placement.
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return math::EulerAngles(rotation()); }
  void SetEulerAngles(const Vector3& d) { SetRotation(math::Euler(d)); }
  Vector3 lossyScale() const;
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
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetAsLastSibling();
  Transform& root();
  // A direct child by name, or a path "a/b/c" of names; nullptr when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;

 protected:
  // Records a change of the local placement (and so of the world placement below it).
  void Touch() { stamp_ = ++stampCounter_; }
  bool untrackedPlacement_ = false;  // placed by something the stamp does not see
  Vector3 localPosition_{0.0f};

 private:
  friend class GameObject;
  friend class Runtime;
  Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  static inline uint64_t stampCounter_ = 0;
  uint64_t stamp_ = ++stampCounter_;
};

}  // namespace engine
