/*
 * Keeps a map from each object to the layout parts on it, plus a running total of groups and
 * fitters and a short list of the objects that carry them. Components feed it through the Add,
 * Remove and Set calls, and lookups read it back. An entry lasts only while at least one of its
 * parts is set, since each removal ends in Prune.
 */
#include "engine/ui/layout_index.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {

// One runtime at a time, each with at most one index: the index there is stands for it.
LayoutIndex::LayoutIndex() { instance_ = this; }

LayoutIndex::~LayoutIndex() {
  // An index constructed later has taken instance_ over by now; destroying the older one must not
  // clear it.
  if (instance_ == this) instance_ = nullptr;
}

LayoutIndex& LayoutIndex::Get() { return Runtime::Current().System<LayoutIndex>(); }

// The pointer holds only until the object's last part goes, when Prune erases the entry.
const LayoutIndex::Entry* LayoutIndex::Lookup(const GameObject& go) const {
  auto it = entries_.find(&go);
  return it == entries_.end() ? nullptr : &it->second;
}

void LayoutIndex::Add(Behaviour& owner, ILayoutElement& e) {
  entries_[&owner.gameObject()].elements.push_back({&e, &owner});
}

void LayoutIndex::Remove(Behaviour& owner, ILayoutElement& e) {
  auto it = entries_.find(&owner.gameObject());
  if (it == entries_.end()) return;
  auto& v = it->second.elements;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Element& x) { return x.element == &e; }),
          v.end());
  Prune(owner.gameObject());
}

void LayoutIndex::SetGroup(GameObject& go, LayoutGroup* g) {
  Entry& e = entries_[&go];
  // +1 for a first group, -1 for clearing one, 0 for swapping one for another; version_ moves in
  // all three cases.
  const int change = (g ? 1 : 0) - (e.group ? 1 : 0);
  drivers_ += change;
  e.group = g;
  ++version_;
  CountDriver(go, change);
  Prune(go);
}

void LayoutIndex::SetFitter(GameObject& go, ContentSizeFitter* f) {
  Entry& e = entries_[&go];
  const int change = (f ? 1 : 0) - (e.fitter ? 1 : 0);
  drivers_ += change;
  e.fitter = f;
  ++version_;
  CountDriver(go, change);
  Prune(go);
}

void LayoutIndex::SetLayoutElement(GameObject& go, LayoutElement* le) {
  entries_[&go].layoutElement = le;
  Prune(go);
}

void LayoutIndex::CountDriver(const GameObject& go, int change) {
  if (change == 0) return;
  for (size_t i = 0; i < driverObjects_.size(); ++i) {
    if (driverObjects_[i].first != &go) continue;
    // A group plus a fitter counts 2, so losing one leaves 1 and the object stays listed. At 0 the
    // last pair fills the gap, so the list keeps no order.
    if ((driverObjects_[i].second += change) <= 0) {
      driverObjects_[i] = driverObjects_.back();
      driverObjects_.pop_back();
    }
    return;
  }
  if (change > 0) driverObjects_.emplace_back(&go, change);
}

bool LayoutIndex::DrivesUnder(const Transform& root) const {
  for (const auto& [go, count] : driverObjects_) {
    if (!go->activeInHierarchy()) continue;
    for (const Transform* t = &go->transform(); t; t = t->parent()) {
      if (t == &root) return true;
    }
  }
  return false;
}

void LayoutIndex::Prune(const GameObject& go) {
  auto it = entries_.find(&go);
  if (it == entries_.end()) return;
  const Entry& e = it->second;
  if (e.elements.empty() && !e.group && !e.fitter && !e.layoutElement) entries_.erase(it);
}

void RegisterLayoutElement(Behaviour& owner, ILayoutElement& e) {
  LayoutIndex::Get().Add(owner, e);
}

void UnregisterLayoutElement(Behaviour& owner, ILayoutElement& e) {
  if (LayoutIndex* idx = LayoutIndex::Find()) idx->Remove(owner, e);
}

}  // namespace engine
