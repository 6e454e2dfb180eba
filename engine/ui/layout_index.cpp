#include "engine/ui/layout_index.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {

LayoutIndex* LayoutIndex::Find() {
  return Runtime::HasCurrent() ? Runtime::Current().FindSystem<LayoutIndex>() : nullptr;
}

LayoutIndex& LayoutIndex::Get() { return Runtime::Current().System<LayoutIndex>(); }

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
  drivers_ += (g ? 1 : 0) - (e.group ? 1 : 0);
  e.group = g;
  Prune(go);
}

void LayoutIndex::SetFitter(GameObject& go, ContentSizeFitter* f) {
  Entry& e = entries_[&go];
  drivers_ += (f ? 1 : 0) - (e.fitter ? 1 : 0);
  e.fitter = f;
  Prune(go);
}

void LayoutIndex::SetLayoutElement(GameObject& go, LayoutElement* le) {
  entries_[&go].layoutElement = le;
  Prune(go);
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
