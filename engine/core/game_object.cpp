#include "engine/core/game_object.h"

#include <iterator>

#include "engine/core/runtime.h"

namespace engine {

#if !defined(__EMSCRIPTEN__)
namespace detail {

namespace {
struct CastEntry {
  const std::type_info* from = nullptr;  // the component's own class
  const std::type_info* to = nullptr;
  std::ptrdiff_t offset = kNotA;
};
// Direct-mapped: a pair whose place another pair took is cast again, which is always right.
constinit CastEntry castTable[256] = {};
}  // namespace

std::ptrdiff_t ComponentOffset(Component* c, const std::type_info& to, void* (*cast)(Component*)) {
  if (!c) return kNotA;
  const std::type_info* from = &typeid(*c);
  const auto key = reinterpret_cast<uintptr_t>(from) ^ (reinterpret_cast<uintptr_t>(&to) >> 3);
  CastEntry& e = castTable[(key ^ (key >> 11)) % std::size(castTable)];
  if (e.from != from || e.to != &to) {
    void* p = cast(c);
    e = {from, &to, p ? static_cast<char*>(p) - reinterpret_cast<char*>(c) : kNotA};
  }
  return e.offset;
}

}  // namespace detail
#endif

GameObject::GameObject(std::string&& name) : Object(std::move(name)) {}

GameObject::~GameObject() {
  // Engine hooks first (systems drop their pointers), the transform last.
  for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
    if (*it) (*it)->OnDetach();
  }
  components_.clear();
}

GameObject& GameObject::Create(std::string name, Transform* parent) {
  return CreateImpl(std::move(name), parent, std::make_unique<Transform>());
}

GameObject& GameObject::CreateImpl(std::string&& name, Transform* parent,
                                   std::unique_ptr<Transform> t) {
  Runtime& rt = Runtime::Current();
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject& go = *owned;
  // Room for the transform and one more (a list of one already takes the smallest block), taken
  // before the object is listed: from here on nothing that can fail leaves it half made.
  go.components_.reserve(2);
  go.sceneId_ = rt.activeSceneId_;
  rt.OnCreated(go);
  go.slot_ = rt.objects_.size();
  rt.objects_.push_back(std::move(owned));
  ++rt.liveObjects_;

  t->gameObject_ = &go;
  t->serial_ = rt.nextSerial_++;
  go.transform_ = t.get();
  go.components_.push_back(std::move(t));
  go.transform_->OnAttach();
  if (parent) go.transform_->SetFirstParent(*parent);
  return go;
}

Component& GameObject::Attach(std::unique_ptr<Component> c, uint32_t hooks,
                              const std::type_info& type) {
  Runtime& rt = Runtime::Current();
  BranchChanged();
  Component& ref = *c;
  ref.gameObject_ = this;
  ref.hooks_ = hooks;
  rt.Register(ref, type);
  components_.push_back(std::move(c));
  ref.OnAttach();
  rt.OnComponentAttached(ref);
  return ref;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (!active) ++hides_;
  ++switches_;
  Transform* p = transform_->parent();
  RecomputeActive(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::BranchChanged() {
  const uint64_t v = ++structure_;
  for (Transform* t = transform_; t; t = t->parent()) t->gameObject().branchVersion_ = v;
}

void GameObject::RecomputeActive(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  Runtime::Current().ActivateChanged(*this, now);
  // Children may be re-parented by a component's enable step: walk a stable count.
  for (size_t i = 0; i < transform_->children_.size(); ++i) {
    transform_->children_[i]->gameObject().RecomputeActive(activeInHierarchy_);
  }
}

void GameObject::SetSceneRecursive(int sceneId) {
  sceneId_ = sceneId;
  for (Transform* c : transform_->children()) c->gameObject().SetSceneRecursive(sceneId);
}

}  // namespace engine
