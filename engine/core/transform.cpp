#include "engine/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

Matrix4 Transform::LocalMatrix() const {
  return glm::translate(Matrix4(1.0f), localPosition()) * glm::mat4_cast(localRotation_) *
         glm::scale(Matrix4(1.0f), localScale_);
}

Matrix4 Transform::UntrackedWorld() const {
  Matrix4 local = LocalMatrix();
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Matrix4 Transform::localToWorldMatrix() const {
  if (worldValid_) return world_;
  if (untrackedPlacement_) return UntrackedWorld();
  Matrix4 local = LocalMatrix();
  Matrix4 world = parent_ ? parent_->localToWorldMatrix() * local : local;
  // Kept only where every change is seen: the parent keeps its own (or there is none), and
  // this one is no canvas rectangle.
  if (!parent_ || parent_->worldValid_) {
    world_ = world;
    worldValid_ = true;
  }
  return world;
}

void Transform::ForgetWorld() {
  worldValid_ = false;
  kept_ = 0;
  for (Transform* c : children_) {
    if (c->worldValid_ || c->kept_) c->ForgetWorld();
  }
}

namespace {

// The last matrix inverted and its inverse: many children placed under one parent in a row (a
// burst on every dumbbell of the course) invert it once. The same matrix to the bit has the
// same inverse to the bit.
Matrix4 InverseOf(const Matrix4& m) {
  static Matrix4 lastIn(0.0f), lastOut(0.0f);
  static bool known = false;
  if (known && std::memcmp(&lastIn, &m, sizeof m) == 0) return lastOut;
  lastOut = glm::inverse(m);
  lastIn = m;
  known = true;
  return lastOut;
}

}  // namespace

Matrix4 Transform::worldToLocalMatrix() const {
  if (untrackedPlacement_) return UntrackedWorldInverse();
  return InverseOf(localToWorldMatrix());
}

Vector3 Transform::position() const {
  if (!parent_) return localPosition();
  return Vector3(parent_->localToWorldMatrix() * Vector4(localPosition(), 1.0f));
}

void Transform::SetPosition(const Vector3& p) {
  if (!parent_) {
    SetLocalPosition(p);
    return;
  }
  SetLocalPosition(Vector3(parent_->worldToLocalMatrix() * Vector4(p, 1.0f)));
}

Quaternion Transform::rotation() const {
  if (kept_ & kKeptRotation) return worldRotation_;
  // The parent's, kept or worked out, times this one's: the very product a walk up makes.
  const Quaternion r = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
  if (!parent_ || (parent_->kept_ & kKeptRotation)) {
    worldRotation_ = r;
    kept_ |= kKeptRotation;
  }
  return r;
}

void Transform::SetRotation(const Quaternion& q) {
  const Quaternion local = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
  if (SameBits(localRotation_, local)) return;
  localRotation_ = local;
  Touch();
}

void Transform::AddPlacementWatcher(PlacementWatcher& w) {
  if (!watcher_) {
    watcher_ = &w;
  } else {
    watchers_.push_back(&w);
  }
  CountWatchers(1);
}

void Transform::RemovePlacementWatcher(PlacementWatcher& w, bool objectAlive) {
  if (watcher_ == &w) {
    // The next one, if any, becomes the first: the order they are told in stays.
    watcher_ = watchers_.empty() ? nullptr : watchers_.front();
    if (watcher_) watchers_.erase(watchers_.begin());
  } else {
    auto it = std::find(watchers_.begin(), watchers_.end(), &w);
    if (it == watchers_.end()) return;
    watchers_.erase(it);
  }
  if (objectAlive) {
    CountWatchers(-1);
  } else {
    --watchedBelow_;
  }
}

void Transform::CountWatchers(int64_t n) {
  for (Transform* t = this; t; t = t->parent_) t->watchedBelow_ += n;
}

void Transform::TellWatchers() {
  if (watcher_) watcher_->OnPlacementChanged();
  for (PlacementWatcher* w : watchers_) w->OnPlacementChanged();
  for (Transform* c : children_) {
    if (c->watchedBelow_) c->TellWatchers();
  }
}

bool Transform::placementTracked() const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t->untrackedPlacement_) return false;
  }
  return true;
}

Vector3 Transform::lossyScale() const {
  if (kept_ & kKeptScale) return worldScale_;
  const Vector3 s = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
  if (!parent_ || (parent_->kept_ & kKeptScale)) {
    worldScale_ = s;
    kept_ |= kKeptScale;
  }
  return s;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
  Vector3 d = worldPoint - position();
  if (glm::length(d) < 1e-6f) return;
  SetRotation(math::LookRotation(d, worldUp));
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("A transform cannot become a child of its own descendant: '" + gameObject().name() +
               "'");
    return;
  }
  Vector3 wp{}, ws{};
  Quaternion wr{};
  if (worldPositionStays) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    if (watchedBelow_) parent_->CountWatchers(-watchedBelow_);
    parent_->gameObject().BranchChanged();
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    if (watchedBelow_) parent_->CountWatchers(watchedBelow_);
    parent_->gameObject().BranchChanged();
  } else {
    ++GameObject::structure_;
  }
  Touch();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1.0f);
    const Vector3 was = localScale_;
    localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                          ps.z != 0 ? ws.z / ps.z : ws.z);
    Touch();
    if (scaleWatch_ && !SameBits(was, localScale_)) TellScaleWatchers();
  }
  GameObject& go = gameObject();
  if (parent_) go.SetSceneRecursive(parent_->gameObject().sceneId());
  go.RecomputeActive(parent_ ? parent_->gameObject().activeInHierarchy() : true);
}

void Transform::SetFirstParent(Transform& parent) {
  // A first child takes room for two: a list of one already takes the smallest block. Listed
  // before it is linked, so that an allocation that fails leaves both as they were.
  if (parent.children_.capacity() == 0) parent.children_.reserve(2);
  parent.children_.push_back(this);
  parent_ = &parent;
  GameObject& above = parent.gameObject();
  above.BranchChanged();
  Touch();
  GameObject& go = gameObject();
  go.sceneId_ = above.sceneId();
  go.RecomputeActive(above.activeInHierarchy());
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  parent_->gameObject().BranchChanged();
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  sib.push_back(this);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

// ---------------------------------------------------------------- scale watchers

namespace {

// Every transform's scale watches, in one table that never shrinks: a transform's are chained
// from its scaleWatch_ through `next`; a free entry is chained from entry 0. A watch taken off
// without its transform keeps its place in the chain, empty, until the transform next looks.
struct ScaleWatchEntry {
  Transform::ScaleWatcher* watcher = nullptr;
  uint32_t next = 0;
  uint32_t generation = 0;
};

// Never destroyed: a transform that outlives the statics at exit still takes its watches off.
std::vector<ScaleWatchEntry>& ScaleWatches() {
  static auto* table = new std::vector<ScaleWatchEntry>(1);
  return *table;
}

void FreeScaleWatch(std::vector<ScaleWatchEntry>& table, uint32_t i) {
  table[i].watcher = nullptr;
  ++table[i].generation;
  table[i].next = table[0].next;
  table[0].next = i;
}

}  // namespace

Transform::ScaleWatch Transform::AddScaleWatcher(ScaleWatcher& w) {
  auto& table = ScaleWatches();
  // Empty watches left in the chain go first.
  for (uint32_t* link = &scaleWatch_; *link;) {
    const uint32_t i = *link;
    if (table[i].watcher) {
      link = &table[i].next;
    } else {
      *link = table[i].next;
      FreeScaleWatch(table, i);
    }
  }
  uint32_t i = table[0].next;
  if (i) {
    table[0].next = table[i].next;
  } else {
    i = static_cast<uint32_t>(table.size());
    table.emplace_back();
  }
  table[i].watcher = &w;
  table[i].next = scaleWatch_;
  scaleWatch_ = i;
  return {i, table[i].generation};
}

void Transform::RemoveScaleWatch(ScaleWatch watch) {
  auto& table = ScaleWatches();
  if (watch.index == 0 || watch.index >= table.size()) return;
  ScaleWatchEntry& e = table[watch.index];
  if (e.generation == watch.generation) e.watcher = nullptr;
}

void Transform::TellScaleWatchers() {
  auto& table = ScaleWatches();
  for (uint32_t i = scaleWatch_; i; i = table[i].next) {
    if (ScaleWatcher* w = table[i].watcher) w->OnScaleChanged();
  }
}

Transform::~Transform() {
  if (!scaleWatch_) return;
  auto& table = ScaleWatches();
  for (uint32_t i = scaleWatch_; i;) {
    const uint32_t next = table[i].next;
    FreeScaleWatch(table, i);
    i = next;
  }
}

}  // namespace engine
