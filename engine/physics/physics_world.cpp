#include "engine/physics/physics_world.h"
#include "engine/math/small_sort.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// Appending more than this many colliders between two steps (a scene load, a template copy)
// sorts the whole array instead of sliding each new entry into place.
constexpr size_t kFullSortAfterAdding = 16;
// The sweep axis changes only when another axis is clearly wider, so that colliders moving
// about do not flip it back and forth (each change costs a full sort).
constexpr float kAxisSwitchRatio = 1.5f;

bool DestroyPending(const GameObject& go) {
  for (const Transform* t = &go.transform(); t; t = t->parent()) {
    if (t->gameObject().destroyRequested()) return true;
  }
  return false;
}

bool DestroyPending(const Collider& c) {
  return !c.alive() || c.destroyRequested() || DestroyPending(c.gameObject());
}

bool TakesPart(const Collider& c) {
  return c.alive() && c.enabled() && c.gameObject().activeInHierarchy() && !DestroyPending(c);
}

bool PairLess(uint64_t a1, uint64_t a2, uint64_t b1, uint64_t b2) {
  return a1 != b1 ? a1 < b1 : a2 < b2;
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
  proxies_.reserve(256);
  order_.reserve(256);
  dirty_.reserve(256);
  moved_.reserve(256);
  current_.reserve(256);
  previous_.reserve(256);
  entered_.reserve(256);
}

PhysicsWorld::~PhysicsWorld() {
  for (Proxy& p : proxies_) {
    if (p.collider) p.collider->world_ = nullptr;
  }
  for (BodyEntry& e : bodies_) e.body->world_ = nullptr;
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Register(Collider& c) {
  Proxy p;
  p.collider = &c;
  p.object = &c.gameObject();
  p.transform = &c.transform();
  p.serial = c.serial();
  p.slot = static_cast<uint32_t>(order_.size());
  p.untracked = !p.transform->placementTracked();
  const auto index = static_cast<uint32_t>(proxies_.size());
  c.proxy_ = index;
  proxies_.push_back(p);
  constexpr float kInf = std::numeric_limits<float>::infinity();
  order_.push_back(Key{kInf, kInf, index, 0, 0, 0});
  if (p.untracked) untracked_.push_back(index);
  // Every proxy is queued at most once and listed once with its body, so neither list grows in
  // the middle of play.
  if (dirty_.capacity() < proxies_.size()) dirty_.reserve(proxies_.capacity());
  if (bodied_.capacity() < proxies_.size()) bodied_.reserve(proxies_.capacity());
  if (long_.capacity() < proxies_.size()) long_.reserve(proxies_.capacity());
  // Moved at most twice a step (its own move, a new sweep axis).
  if (moved_.capacity() < 2 * proxies_.size()) moved_.reserve(2 * proxies_.capacity());
  ++added_;
  Refresh(c);
}

void PhysicsWorld::Refresh(const Collider& c) {
  if (c.proxy_ >= proxies_.size() || proxies_[c.proxy_].collider != &c) return;
  Proxy& p = proxies_[c.proxy_];
  p.local = c.localShape();
  p.enabled = c.enabled();
  p.trigger = c.isTrigger();
  p.place = true;  // the shape is placed afresh in the next step
  Queue(c.proxy_);
}

void PhysicsWorld::Moved(const Collider& c) {
  if (c.proxy_ >= proxies_.size() || proxies_[c.proxy_].collider != &c) return;
  proxies_[c.proxy_].place = true;
  Queue(c.proxy_);
}

void PhysicsWorld::Queue(uint32_t index) {
  Proxy& p = proxies_[index];
  if (p.queued) return;
  p.queued = true;
  dirty_.push_back(index);
}

void PhysicsWorld::Unregister(Collider& c) {
  size_t index = c.proxy_;
  if (index >= proxies_.size() || proxies_[index].collider != &c) {
    index = proxies_.size();
    for (size_t i = 0; i < proxies_.size(); ++i) {
      if (proxies_[i].collider == &c) {
        index = i;
        break;
      }
    }
    if (index == proxies_.size()) return;
  }
  Proxy& p = proxies_[index];
  p.collider = nullptr;
  p.active = false;
  order_[p.slot].active = 0;
  ++removed_;
}

void PhysicsWorld::AddBody(Rigidbody& b) {
  const GameObject* go = &b.gameObject();
  auto it = std::upper_bound(bodies_.begin(), bodies_.end(), go,
                             [](const GameObject* o, const BodyEntry& e) {
                               return std::less<const GameObject*>()(o, e.object);
                             });
  if (it != bodies_.begin() && std::prev(it)->object == go) {
    Log::Warning("The object '" + go->name() +
                 "' has more than one rigid body; its colliders use the first");
  }
  bodies_.insert(it, BodyEntry{go, &b});
  ++bodiesEpoch_;
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
  auto it = std::find_if(bodies_.begin(), bodies_.end(),
                         [&](const BodyEntry& e) { return e.body == &b; });
  if (it != bodies_.end()) bodies_.erase(it);
  ++bodiesEpoch_;
}

Rigidbody* PhysicsWorld::BodyOn(const GameObject& go) const {
  auto it = std::lower_bound(bodies_.begin(), bodies_.end(), &go,
                             [](const BodyEntry& e, const GameObject* o) {
                               return std::less<const GameObject*>()(e.object, o);
                             });
  for (; it != bodies_.end() && it->object == &go; ++it) {
    if (it->body->alive() && !it->body->destroyRequested()) return it->body;
  }
  return nullptr;
}

Rigidbody* PhysicsWorld::FindBody(const Transform& from) const {
  if (bodies_.empty()) return nullptr;
  for (const Transform* t = &from; t; t = t->parent()) {
    if (Rigidbody* b = BodyOn(t->gameObject())) return b;
  }
  return nullptr;
}

Rigidbody* PhysicsWorld::BodyFinder::Find(const Transform& from) {
  if (world.bodies_.empty()) return nullptr;
  if (Rigidbody* b = world.BodyOn(from.gameObject())) return b;
  const Transform* parent = from.parent();
  if (!parent) return nullptr;
  if (parent != lastParent) {
    lastParent = parent;
    lastBody = world.FindBody(*parent);
  }
  return lastBody;
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::OnPhysicsStep() {
  if (delivering_) return;  // a handler cannot run a step inside a step
  Compact();
  UpdateBodies();
  UpdateProxies();
  ChooseAxis();
  SortKeys();
  Sweep();
  FindNewPairs();
  Deliver();
}

void PhysicsWorld::Compact() {
  if (removed_ == 0) return;
  constexpr uint32_t kGone = std::numeric_limits<uint32_t>::max();
  remap_.resize(proxies_.size());
  uint32_t w = 0;
  for (size_t i = 0; i < proxies_.size(); ++i) {
    if (!proxies_[i].collider) {
      remap_[i] = kGone;
      continue;
    }
    if (w != i) proxies_[w] = proxies_[i];
    proxies_[w].collider->proxy_ = w;
    remap_[i] = w++;
  }
  proxies_.resize(w);
  size_t k = 0;
  for (const Key& key : order_) {
    const uint32_t to = remap_[key.proxy];
    if (to == kGone) continue;
    order_[k] = key;
    order_[k].proxy = to;
    proxies_[to].slot = static_cast<uint32_t>(k);
    ++k;
  }
  order_.resize(k);
  for (std::vector<uint32_t>* list : {&dirty_, &bodied_, &untracked_, &long_}) {
    size_t n = 0;
    for (const uint32_t i : *list) {
      if (remap_[i] != kGone) (*list)[n++] = remap_[i];
    }
    list->resize(n);
  }
  for (size_t k = 0; k < bodied_.size(); ++k) {
    proxies_[bodied_[k]].bodiedSlot = static_cast<uint32_t>(k);
  }
  removed_ = 0;
}

void PhysicsWorld::SetBody(uint32_t index, Rigidbody* body) {
  Proxy& p = proxies_[index];
  const bool had = p.body != nullptr;  // whether it is in bodied_
  p.body = body;
  if (body && !had) {
    p.bodiedSlot = static_cast<uint32_t>(bodied_.size());
    bodied_.push_back(index);
  } else if (!body && had) {
    bodied_.erase(std::find(bodied_.begin(), bodied_.end(), index));
    for (size_t k = 0; k < bodied_.size(); ++k) {
      proxies_[bodied_[k]].bodiedSlot = static_cast<uint32_t>(k);
    }
  }
  order_[p.slot].body = body ? 1 : 0;
}

// A rigid body came or went: every collider looks for its body again.
void PhysicsWorld::UpdateBodies() {
  if (bodiesSeen_ == bodiesEpoch_) return;
  bodiesSeen_ = bodiesEpoch_;
  BodyFinder bodies{*this};
  for (size_t i = 0; i < proxies_.size(); ++i) {
    if (proxies_[i].collider) {
      SetBody(static_cast<uint32_t>(i), bodies.Find(*proxies_[i].transform));
    }
  }
}

bool PhysicsWorld::Place(Proxy& p) {
  p.shape = p.local.Place(*p.transform);
  // A broken transform keeps its collider out until it is repaired, which moves it again.
  if (!p.shape.finite()) return false;
  p.box = p.shape.bounds();
  p.place = false;
  return true;
}

void PhysicsWorld::WriteKey(const Proxy& p) {
  Key& k = order_[p.slot];
  k.active = p.active ? 1 : 0;
  k.body = p.body ? 1 : 0;
  // An idle entry keeps its last key, so it stays where it was in the order.
  if (!p.active || axis_ < 0) return;
  ++writtenSinceAxis_;
  const float c = p.box.center[axis_];
  const float e = p.box.extents[axis_];
  // Where it begins moves it in the order: the sort takes the new key (until then the order
  // stays sorted by the old ones).
  if (k.lo != c - e) {
    moved_.push_back(MovedKey{k.proxy, c - e, c + e});
    return;
  }
  k.hi = c + e;
  NoteLength(k);
}

void PhysicsWorld::NoteLength(const Key& k) {
  const float length = k.hi - k.lo;
  Proxy& p = proxies_[k.proxy];
  if (!(length <= longThreshold_)) {
    // A long key (a floor under the whole course) is met by every body directly, so that it
    // does not stretch every body's look along the order.
    if (!p.inLong) {
      p.inLong = true;
      order_[p.slot].isLong = 1;
      long_.push_back(k.proxy);
    }
  } else if (!p.inLong) {
    longest_ = std::max(longest_, length);
  }
}

void PhysicsWorld::UpdateProxies() {
  // Whether an object is being destroyed is asked only of the pairs found (TestPair): it costs a
  // walk up the hierarchy.
  BodyFinder bodies{*this};
  for (const uint32_t i : dirty_) {
    Proxy& p = proxies_[i];
    p.queued = false;
    if (!p.collider) continue;
    if (p.place) {
      // A new parent may bring another body, or a canvas rectangle above it.
      const bool untracked = !p.transform->placementTracked();
      if (untracked != p.untracked) {
        p.untracked = untracked;
        if (untracked) {
          untracked_.push_back(i);
        } else {
          untracked_.erase(std::find(untracked_.begin(), untracked_.end(), i));
        }
      }
    }
    // The loop over untracked_ below places it (it is listed there by now).
    if (p.untracked) continue;
    p.active = p.enabled && p.object->activeInHierarchy();
    // A collider moved while it took no part is placed when it takes part again.
    if (p.active && p.place) {
      if (Place(p)) {
        SetBody(i, bodies.Find(*p.transform));
      } else {
        p.active = false;
      }
    }
    WriteKey(p);
  }
  dirty_.clear();
  for (const uint32_t i : untracked_) {
    Proxy& p = proxies_[i];
    if (!p.collider) continue;
    p.active = p.enabled && p.object->activeInHierarchy();
    if (p.active) {
      if (Place(p)) {
        SetBody(i, bodies.Find(*p.transform));
      } else {
        p.active = false;
      }
    }
    WriteKey(p);
  }
  // A body being destroyed no longer counts; the collider looks for another one above it.
  for (size_t k = bodied_.size(); k-- > 0;) {
    const uint32_t i = bodied_[k];
    Proxy& p = proxies_[i];
    if (p.body->alive() && !p.body->destroyRequested()) continue;
    SetBody(i, bodies.Find(*p.transform));
  }
}

void PhysicsWorld::ChooseAxis() {
  // Which axis the sweep runs along, and which keys count as long, change only how much work it
  // does, never what it finds (every key written keeps the longest of the others an upper
  // bound, and a key that grows long joins the long ones at once). So the spread is looked at
  // again only now and then, once enough keys have been written since the last look that it may
  // have changed (a course whose few movers walk about keeps its spread), or after many
  // colliders came.
  constexpr int kAxisCheckSteps = 32;
  if (axis_ >= 0 && added_ <= kFullSortAfterAdding &&
      (++stepsSinceAxis_ < kAxisCheckSteps || writtenSinceAxis_ * 4 < activeAtAxis_)) {
    return;
  }
  stepsSinceAxis_ = 0;
  writtenSinceAxis_ = 0;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  Vector3 lo(kInf), hi(-kInf);
  // The keys' lengths along every axis, summed in the same pass: the one chosen is read below.
  double total[3] = {0.0, 0.0, 0.0};
  size_t active = 0;
  for (const Proxy& p : proxies_) {
    if (!p.active) continue;
    lo = glm::min(lo, p.box.center);
    hi = glm::max(hi, p.box.center);
    for (int a = 0; a < 3; ++a) total[a] += 2.0 * double(p.box.extents[a]);
    ++active;
  }
  activeAtAxis_ = active;
  int axis = axis_ < 0 ? 2 : axis_;
  if (lo.x <= hi.x) {
    const Vector3 spread = hi - lo;
    int widest = 0;
    if (spread[1] > spread[widest]) widest = 1;
    if (spread[2] > spread[widest]) widest = 2;
    if (axis_ < 0 || spread[widest] > spread[axis] * kAxisSwitchRatio) axis = widest;
  }
  // Which keys count as long, and the longest of the others, found again (from the boxes the
  // keys are made of): in between the longest is only ever an upper bound.
  longThreshold_ = active ? float(8.0 * total[axis] / double(active)) + 1e-3f : 0.0f;
  longest_ = 0.0f;
  long_.clear();
  for (uint32_t i = 0; i < proxies_.size(); ++i) {
    Proxy& p = proxies_[i];
    p.inLong = false;
    order_[p.slot].isLong = 0;
    if (!p.active) continue;
    const float length = 2.0f * p.box.extents[axis];
    if (!(length <= longThreshold_)) {
      p.inLong = true;
      order_[p.slot].isLong = 1;
      long_.push_back(i);
    } else {
      longest_ = std::max(longest_, length);
    }
  }
  if (axis == axis_) return;
  axis_ = axis;
  // Moves this step queued along the old axis mean nothing now: every key is written anew.
  moved_.clear();
  for (const Proxy& p : proxies_) {
    if (p.collider) WriteKey(p);
  }
  added_ = proxies_.size();  // the old order means nothing along the new axis: sorted afresh
}

void PhysicsWorld::SortKeys() {
  if (added_ > kFullSortAfterAdding) {
    for (const MovedKey& m : moved_) {
      Key& k = order_[proxies_[m.proxy].slot];
      k.lo = m.lo;
      k.hi = m.hi;
      NoteLength(k);
    }
    std::sort(order_.begin(), order_.end(), [](const Key& a, const Key& b) { return a.lo < b.lo; });
    for (size_t i = 0; i < order_.size(); ++i) {
      proxies_[order_[i].proxy].slot = static_cast<uint32_t>(i);
    }
  } else {
    // Between steps most colliders stay put. Each that moved takes its new key and slides into
    // place among the others, which still hold keys they are sorted by: the work is how far it
    // moved along the order, not how many keys there are.
    for (const MovedKey& m : moved_) {
      size_t j = proxies_[m.proxy].slot;
      Key moving = order_[j];
      moving.lo = m.lo;
      moving.hi = m.hi;
      NoteLength(moving);
      while (j > 0 && moving.lo < order_[j - 1].lo) {
        order_[j] = order_[j - 1];
        proxies_[order_[j].proxy].slot = static_cast<uint32_t>(j);
        --j;
      }
      while (j + 1 < order_.size() && order_[j + 1].lo < moving.lo) {
        order_[j] = order_[j + 1];
        proxies_[order_[j].proxy].slot = static_cast<uint32_t>(j);
        ++j;
      }
      order_[j] = moving;
      proxies_[moving.proxy].slot = static_cast<uint32_t>(j);
    }
  }
  moved_.clear();
  added_ = 0;
}

void PhysicsWorld::Sweep() {
  current_.clear();
  pairTests_ = 0;
  if (bodies_.empty()) return;  // nothing moves, so nothing can begin to touch
  // Only a collider with a rigid body begins a contact, so each of those looks along the order,
  // from its own key, at the keys that overlap it: those after it that begin before it ends,
  // and those before it back to where even the longest key would end before it begins (long
  // keys, a floor under the whole course, it meets one by one). Two with bodies meet once, from
  // the one listed first.
  const size_t n = order_.size();
  for (size_t b = 0; b < bodied_.size(); ++b) {
    const uint32_t i = bodied_[b];
    const size_t at = proxies_[i].slot;
    const Key& self = order_[at];
    if (!self.active) continue;
    const float lo = self.lo, hi = self.hi;
    const auto meet = [&](const Key& k) {
      if (!k.active || k.isLong || k.hi < lo) return;
      if (k.body && proxies_[k.proxy].bodiedSlot < b) return;  // met from the other one
      TestPair(i, k.proxy);
    };
    for (size_t j = at + 1; j < n && order_[j].lo <= hi; ++j) meet(order_[j]);
    for (size_t j = at; j-- > 0 && order_[j].lo >= lo - longest_;) meet(order_[j]);
    for (const uint32_t j : long_) {
      const Proxy& other = proxies_[j];
      const Key& k = order_[other.slot];
      if (!k.active || j == i || k.hi < lo || k.lo > hi) continue;
      if (k.body && other.bodiedSlot < b) continue;
      TestPair(i, j);
    }
  }
}

void PhysicsWorld::TestPair(uint32_t i, uint32_t j) {
  ++pairTests_;
  const Proxy& a = proxies_[i];
  const Proxy& b = proxies_[j];
  if (!a.trigger && !b.trigger) return;
  if (a.body && a.body == b.body) return;
  if (!a.box.Intersects(b.box)) return;
  if (!Overlaps(a.shape, b.shape)) return;
  if (DestroyPending(*a.collider) || DestroyPending(*b.collider)) return;
  Pair pair;
  if (a.serial < b.serial) {
    pair = {a.serial, b.serial, a.collider, b.collider};
  } else {
    pair = {b.serial, a.serial, b.collider, a.collider};
  }
  current_.push_back(pair);
}

void PhysicsWorld::FindNewPairs() {
  StableSort(current_, pairRoom_, [](const Pair& x, const Pair& y) {
    return PairLess(x.first, x.second, y.first, y.second);
  });
  entered_.clear();
  size_t k = 0;
  for (const Pair& p : current_) {
    while (k < previous_.size() &&
           PairLess(previous_[k].first, previous_[k].second, p.first, p.second)) {
      ++k;
    }
    const bool known =
        k < previous_.size() && previous_[k].first == p.first && previous_[k].second == p.second;
    if (!known) entered_.push_back(p);
  }
  std::swap(previous_, current_);
  for (Pair& p : previous_) p.a = p.b = nullptr;  // the colliders may be gone by the next step
}

void PhysicsWorld::Deliver() {
  if (entered_.empty()) return;
  delivering_ = true;
  for (const Pair& p : entered_) {
    // An earlier handler may have disabled, hidden or destroyed either side.
    if (!TakesPart(*p.a) || !TakesPart(*p.b)) continue;
    DeliverTo(*p.a, *p.b);
    DeliverTo(*p.b, *p.a);
  }
  entered_.clear();
  delivering_ = false;
}

void PhysicsWorld::DeliverTo(Collider& self, Collider& other) {
  GameObject& go = self.gameObject();
  // Components added by a handler did not exist when the contact began.
  const size_t n = go.components().size();
  for (size_t i = 0; i < n; ++i) {
    Component* comp = go.components()[i].get();
    if (!(comp->hooks() & kHookTrigger)) continue;
    if (!go.activeInHierarchy() || DestroyPending(go) || DestroyPending(other)) return;
    // Only behaviours carry the trigger hook.
    auto* b = static_cast<Behaviour*>(comp);
    if (!b->alive() || b->destroyRequested() || !b->awoken() || !b->enabled()) continue;
    Runtime::Current().GuardCall(*b, "OnTriggerEnter", [&] { b->OnTriggerEnter(other); });
  }
}

// ---------------------------------------------------------------- queries

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out,
                                bool includeTriggers) const {
  out.clear();
  const WorldShape probe = WorldShape::Sphere(center, radius);
  if (!probe.finite()) return 0;
  const Bounds probeBox = probe.bounds();
  for (const Proxy& p : proxies_) {
    Collider* c = p.collider;
    if (!c || !TakesPart(*c) || (!includeTriggers && c->isTrigger())) continue;
    const WorldShape s = c->worldShape();
    if (!s.finite() || !s.bounds().Intersects(probeBox)) continue;
    if (Overlaps(s, probe)) out.push_back(c);
  }
  StableSort(out, queryRoom_,
             [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
  return static_cast<int>(out.size());
}

}  // namespace engine
