#include "engine/core/runtime.h"
#include "engine/math/small_sort.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <new>

#include "engine/core/format.h"
#include "engine/core/log.h"

namespace engine {

Runtime* Runtime::current_ = nullptr;

namespace {

bool ScheduledLess(const auto& a, const auto& b) {
  return a.order != b.order ? a.order < b.order : a.serial < b.serial;
}

}  // namespace

Runtime::Runtime() {
  assert(current_ == nullptr && "one runtime at a time");
  current_ = this;
  for (auto& l : lists_) l.reserve(256);
  for (auto& m : mayRun_) m.reserve(256 / 64);
  toStart_.reserve(256);
  awakeQueue_.reserve(256);
  destroyQueue_.reserve(64);
  // What dies in play is recorded without growing a list: a scene's load grows them once.
  dead_.reserve(256);
  lostComponents_.reserve(64);
  detach_.reserve(256);
  destroyKids_.reserve(64);
  routines_.reserve(64);
  objects_.reserve(1024);
}

Runtime::~Runtime() {
  // Objects first: their components unregister from the systems, which go afterwards.
  for (auto& go : objects_) {
    if (go && !go->transform().parent()) DestroyNow(*go);
  }
  CompactLists();
  objects_.clear();
  routines_.clear();
  systems_.clear();
  current_ = nullptr;
}

Runtime& Runtime::Current() {
  assert(current_ && "no runtime");
  return *current_;
}

bool Runtime::HasCurrent() { return current_ != nullptr; }

// ---------------------------------------------------------------- registration

void Runtime::OnCreated(GameObject&) {}

void Runtime::Register(Component& c, const std::type_info& type) {
  c.serial_ = nextSerial_++;
  OrderSeen& seen = orderSeen_[(reinterpret_cast<uintptr_t>(&type) >> 4) % orderSeen_.size()];
  if (seen.type != &type) {
    auto it = executionOrder_.find(std::type_index(type));
    seen = {&type, it != executionOrder_.end() ? it->second : 0};
  }
  c.order_ = seen.order;
}

void Runtime::OnComponentAttached(Component& c) {
  if (!c.gameObject().activeInHierarchy()) return;  // its creation step waits until shown
  if (buildDepth_ > 0) {
    awakeQueue_.push_back(&c);
  } else {
    AwakeNow(c);
  }
}

void Runtime::AwakeNow(Component& c) {
  if (c.awoken_ || !c.alive()) return;
  c.awoken_ = true;
  GuardCall(c, "Awake", [&] { c.RunAwake(); });
  Scheduled s{&c, c.order_, c.serial_};
  if (c.hooks_ & kHookUpdate) pending_[kListUpdate].push_back(s);
  if (c.hooks_ & kHookLateUpdate) pending_[kListLate].push_back(s);
  if (c.hooks_ & kHookFixedUpdate) pending_[kListFixed].push_back(s);
  if (c.hooks_ & kHookBehaviour) {
    toStart_.push_back(&c);
    ++startEpoch_;
  }
  if (c.IsEnabledFlag() && c.gameObject().activeInHierarchy() && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    GuardCall(c, "OnEnable", [&] { c.RunOnEnable(); });
  }
}

void Runtime::EndBuild() {
  if (buildDepth_ > 1) {
    --buildDepth_;
    return;
  }
  // Still inside the build while the queue drains, so objects made by creation steps are wired
  // by their makers before their own creation steps run.
  for (size_t i = 0; i < awakeQueue_.size(); ++i) {
    Component* c = awakeQueue_[i];
    if (c->alive() && !c->awoken_ && c->gameObject().activeInHierarchy()) AwakeNow(*c);
  }
  awakeQueue_.clear();
  buildDepth_ = 0;
}

void Runtime::Build(const std::function<void()>& fn) { AsOneBuild(fn); }

GameObject* Runtime::Instantiate(const Template& t, Transform* parent) {
  if (!t.build) {
    Log::Error("Instantiate: the template '" + t.name + "' has no recipe");
    return nullptr;
  }
  // A course makes its dumbbells one copy at a time: the call is not wrapped in a std::function.
  GameObject* made = nullptr;
  AsOneBuild([&] { made = &t.build(parent); });
  return made;
}

void Runtime::ActivateChanged(GameObject& go, bool nowActive) {
  if (nowActive) ++startEpoch_;  // a first-frame step may wait for this object
  for (size_t i = 0; i < go.components_.size(); ++i) go.components_[i]->OnActiveChanged();
  if (nowActive) {
    for (size_t i = 0; i < go.components_.size(); ++i) MayRun(*go.components_[i]);
  }
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component& c = *go.components_[i];
    if (nowActive) {
      if (!c.awoken_) {
        if (buildDepth_ > 0) {
          awakeQueue_.push_back(&c);
        } else {
          AwakeNow(c);
        }
      } else if (c.IsEnabledFlag() && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        GuardCall(c, "OnEnable", [&] { c.RunOnEnable(); });
      }
    } else if (c.enabledCalled_) {
      c.enabledCalled_ = false;
      GuardCall(c, "OnDisable", [&] { c.RunOnDisable(); });
    }
  }
  if (!nowActive && go.startedRoutines_) {
    // Timed routines end when their object is hidden.
    for (auto& r : routines_) {
      if (!r->finished && r->owner && &r->owner->gameObject() == &go) r->Destroy();
    }
  }
}

void Runtime::EnabledChanged(Behaviour& b) {
  ++enabledSwitches_;
  if (b.enabled_) {
    ++startEpoch_;  // a first-frame step may wait for this behaviour
    MayRun(b);
  }
  if (!b.awoken_ || !b.gameObject().activeInHierarchy()) return;
  if (b.enabled_ && !b.enabledCalled_) {
    b.enabledCalled_ = true;
    GuardCall(b, "OnEnable", [&] { b.OnEnable(); });
  } else if (!b.enabled_ && b.enabledCalled_) {
    b.enabledCalled_ = false;
    GuardCall(b, "OnDisable", [&] { b.OnDisable(); });
  }
}

// ---------------------------------------------------------------- the frame

void Runtime::Frame(double realDelta) {
  inFrame_ = true;
  // Read once: a step that sets or clears the profiler takes effect from the next frame.
  FrameProfiler* const prof = profiler_;
  if (prof) prof->FrameBegan();

  // 1. input
  input_.BeginFrame();
  ForEachSystem(&Subsystem::OnInputPhase, Subsystem::kIdleInput);
  if (prof) prof->PhaseEnded(FramePhase::kInput);

  // 2. time
  float unscaled = static_cast<float>(std::min(realDelta, double(time_.maximumDeltaTime)));
  if (unscaled < 0.0f) unscaled = 0.0f;
  time_.unscaledDeltaTime = unscaled;
  time_.deltaTime = unscaled * time_.timeScale;
  time_.unscaledTime += unscaled;
  time_.time += time_.deltaTime;
  ForEachSystem(&Subsystem::OnTimePhase, Subsystem::kIdleTime);

  // 3. physics
  RunStarts();
  PhysicsSteps();
  if (prof) prof->PhaseEnded(FramePhase::kPhysics);

  // 4. first frame, then per frame
  RunStarts();
  RunList(kListUpdate);

  // 5. timed routines
  AdvanceRoutines();
  if (prof) prof->PhaseEnded(FramePhase::kUpdate);

  // 6. animators
  ForEachSystem(&Subsystem::OnAnimatePhase, Subsystem::kIdleAnimate);
  if (prof) prof->PhaseEnded(FramePhase::kAnimation);

  // 7. late
  RunList(kListLate);
  if (prof) prof->PhaseEnded(FramePhase::kLate);
  ForEachSystem(&Subsystem::OnLatePhase, Subsystem::kIdleLate);
  if (prof) prof->PhaseEnded(FramePhase::kParticles);

  // 8. end of frame
  EndOfFrame();
  ForEachSystem(&Subsystem::OnEndOfFrame, Subsystem::kIdleEnd);
  if (prof) {
    prof->PhaseEnded(FramePhase::kEndOfFrame);
    prof->FrameEnded();
  }

  ++time_.frameCount;
  inFrame_ = false;
}

void Runtime::ForEachSystem(void (Subsystem::*step)(), uint8_t idle) {
  // Every system in the order made, less those found to have nothing to do in this phase (it
  // never changes for a system). A step may make a subsystem for the first time, which grows
  // the list: it joins this walk at its end, and the walk indexes, never iterates.
  PhaseSystems& phase = phaseSystems_[__builtin_ctz(idle)];
  std::vector<Subsystem*>& list = phase.list;
  for (size_t i = 0;; ++i) {
    if (i == list.size()) {
      if (phase.seen == systems_.size()) break;
      list.push_back(systems_[phase.seen++].second.get());
    }
    Subsystem* s = list[i];
    (s->*step)();
    if (s->idle_ & idle) list.erase(list.begin() + static_cast<ptrdiff_t>(i--));
  }
}

void Runtime::RunStarts() {
  // What waits for its object to be shown or for itself to be enabled waits on while nothing
  // was shown, enabled or made since the last look.
  if (startsSeen_ == startEpoch_) return;
  startsSeen_ = startEpoch_;
  size_t n = toStart_.size();
  size_t w = 0;
  for (size_t i = 0; i < n; ++i) {
    Component* c = toStart_[i];
    if (!c) continue;
    if (!c->alive()) continue;
    if (!c->gameObject().activeInHierarchy() || !c->IsEnabledFlag()) {
      toStart_[w++] = c;  // waits until shown and enabled
      continue;
    }
    c->started_ = true;
    MayRun(*c);
    toStart_[i] = nullptr;
    GuardCall(*c, "Start", [&] { static_cast<Behaviour*>(c)->Start(); });
  }
  // Entries added by the Start steps above sit after n; keep them in order.
  for (size_t i = n; i < toStart_.size(); ++i) toStart_[w++] = toStart_[i];
  toStart_.resize(w);
}

void Runtime::MergePending() {
  for (int k = 0; k < kListCount; ++k) {
    auto& p = pending_[k];
    if (p.empty()) continue;
    auto& l = lists_[k];
    const auto less = [](const Scheduled& a, const Scheduled& b) { return ScheduledLess(a, b); };
    std::sort(p.begin(), p.end(), less);
    // Merged through a buffer that is kept, as large as the largest list has been: an in-place
    // merge borrows one from the heap every time. Equal entries keep the list's first, as an
    // in-place merge does.
    const size_t n = l.size() + p.size();
    if (l.capacity() < n) l.reserve(std::max(n, l.capacity() * 2));
    if (mergeScratch_.capacity() < l.capacity()) mergeScratch_.reserve(l.capacity());
    mergeScratch_.resize(n);
    std::merge(l.begin(), l.end(), p.begin(), p.end(), mergeScratch_.begin(), less);
    l.assign(mergeScratch_.begin(), mergeScratch_.end());
    p.clear();
    IndexList(k);
  }
}

void Runtime::IndexList(int kind) {
  auto& l = lists_[kind];
  auto& bits = mayRun_[kind];
  const uint32_t step = 1u << kind;  // kHookUpdate, kHookLateUpdate, kHookFixedUpdate
  // Grown as the list is (doubling), so that a list growing in play seldom allocates.
  const size_t words = (l.size() + 63) / 64;
  if (bits.capacity() < words) bits.reserve(std::max(words, bits.capacity() * 2));
  bits.assign(words, 0);
  for (size_t i = 0; i < l.size(); ++i) {
    Component* c = l[i].c;
    c->slot_[kind] = static_cast<uint32_t>(i);
    if (!(c->resting_ & step)) bits[i / 64] |= uint64_t{1} << (i % 64);
  }
}

void Runtime::MayRun(Component& c) {
  for (int k = 0; k < kListCount; ++k) {
    const uint32_t i = c.slot_[k];
    // Not yet merged: the merge looks at it.
    if (i == Component::kNoSlot || (c.resting_ & (1u << k))) continue;
    mayRun_[k][i / 64] |= uint64_t{1} << (i % 64);
  }
}

void Runtime::Rested(Component& c) {
  for (int k = 0; k < kListCount; ++k) {
    const uint32_t i = c.slot_[k];
    if (i == Component::kNoSlot || !(c.resting_ & (1u << k))) continue;
    mayRun_[k][i / 64] &= ~(uint64_t{1} << (i % 64));
  }
}

void Runtime::RunList(ListKind kind) {
  MergePending();
  auto& l = lists_[kind];
  // Only the entries that may run are looked at. A step may wake or rest others: the walk reads
  // the bits again after every step, so one woken further on runs in this frame, as it would
  // have; one woken behind it waits for the next frame, as its rest said it had nothing to do.
  auto& bits = mayRun_[kind];
  const size_t words = bits.size();
  for (size_t w = 0; w < words; ++w) {
    for (uint64_t word = bits[w]; word;) {
      const int j = __builtin_ctzll(word);
      const uint64_t below = (uint64_t{2} << j) - 1;  // 2 << 63 is 0: all ones
      // Unready until it is started, switched on or shown: each of those sets its bit again.
      if (!RunEntry(kind, *l[w * 64 + static_cast<size_t>(j)].c)) bits[w] &= ~(uint64_t{1} << j);
      word = bits[w] & ~below;
    }
  }
}

bool Runtime::RunEntry(ListKind kind, Component& c) {
  // Only behaviours carry these steps.
  auto* b = static_cast<Behaviour*>(&c);
  if (!c.started_ || !c.alive() || !b->enabled_ || !c.gameObject().activeInHierarchy())
    return false;
  try {
    switch (kind) {
      case kListUpdate:
        b->Update();
        break;
      case kListLate:
        b->LateUpdate();
        break;
      case kListFixed:
        b->FixedUpdate();
        break;
      default:
        break;
    }
  } catch (...) {
    ReportException(c, kind == kListUpdate ? "Update"
                       : kind == kListLate ? "LateUpdate"
                                           : "FixedUpdate");
  }
  return true;
}

void Runtime::PhysicsSteps() {
  time_.fixedAccumulator += time_.deltaTime;
  const double step = time_.fixedDeltaTime;
  int steps = 0;
  while (time_.fixedAccumulator + 1e-7 >= step) {
    if (steps >= time_.maxPhysicsStepsPerFrame) {
      time_.fixedAccumulator = 0.0;  // drop what a too-long frame left over
      break;
    }
    time_.inPhysicsStep = true;
    RunList(kListFixed);
    ForEachSystem(&Subsystem::OnPhysicsStep, Subsystem::kIdlePhysics);
    time_.inPhysicsStep = false;
    time_.fixedAccumulator -= step;
    ++steps;
  }
  if (time_.fixedAccumulator < 0.0) time_.fixedAccumulator = 0.0;
}

// ---------------------------------------------------------------- routines

Coroutine Runtime::StartRoutine(Behaviour& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  if (!owner.gameObject().activeInHierarchy()) {
    h.destroy();
    Log::Warning("A timed routine cannot start on the hidden object '" + owner.gameObject().name() +
                 "'");
    return {};
  }
  auto state = std::make_shared<RoutineState>();
  state->handle = h;
  state->owner = &owner;
  state->ownerLife = owner.life();
  routines_.push_back(state);
  owner.gameObject().startedRoutines_ = true;
  state->executing = true;
  try {
    h.resume();
  } catch (...) {
    ReportException(owner, "a timed routine");
  }
  state->executing = false;
  if (h.promise().error) {
    std::exception_ptr e = h.promise().error;
    h.promise().error = nullptr;
    try {
      std::rethrow_exception(e);
    } catch (...) {
      ReportException(owner, "a timed routine");
    }
    state->Destroy();
  }
  if (state->stopRequested || h.done()) state->Destroy();
  return Coroutine(state);
}

void Runtime::AdvanceRoutines() {
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    std::shared_ptr<RoutineState> r = routines_[i];  // a copy: the routine may start others
    if (r->finished || !r->handle) continue;
    if (!r->ownerLife.alive() || !r->owner->gameObject().activeInHierarchy()) {
      r->Destroy();
      continue;
    }
    auto& pr = r->handle.promise();
    if (time_.frameCount <= pr.resumeAfterFrame) continue;
    if (time_.time + 1e-9 < pr.waitUntil) continue;
    r->executing = true;
    try {
      r->handle.resume();
    } catch (...) {
      ReportException(*r->owner, "a timed routine");
    }
    r->executing = false;
    if (pr.error) {
      std::exception_ptr e = pr.error;
      pr.error = nullptr;
      try {
        std::rethrow_exception(e);
      } catch (...) {
        ReportException(*r->owner, "a timed routine");
      }
      r->Destroy();
    }
    if (r->stopRequested || (r->handle && r->handle.done())) {
      r->stopRequested = false;
      r->Destroy();
    }
  }
  routines_.erase(
      std::remove_if(routines_.begin(), routines_.end(),
                     [](const std::shared_ptr<RoutineState>& r) { return r->finished; }),
      routines_.end());
}

// ---------------------------------------------------------------- destruction

void Runtime::Destroy(GameObject& go) {
  if (go.destroyRequested() || !go.alive()) return;
  go.MarkDestroyRequested();
  go.BranchChanged();
  destroyQueue_.push_back(&go);
}

void Runtime::Destroy(Component& c) {
  if (dynamic_cast<Transform*>(&c)) {
    Log::Error("Destroying a transform is not allowed; destroy its object instead");
    return;
  }
  if (c.destroyRequested() || !c.alive()) return;
  c.MarkDestroyRequested();
  c.gameObject().BranchChanged();
  destroyQueue_.push_back(&c);
}

// Runs the destroy steps of an object tree and marks it dead; FreeDead deletes it.
void Runtime::DestroyNow(GameObject& go) {
  if (!go.alive()) return;
  go.MarkDestroyRequested();
  go.BranchChanged();
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component& c = *go.components_[i];
    if (c.enabledCalled_) {
      c.enabledCalled_ = false;
      GuardCall(c, "OnDisable", [&] { c.RunOnDisable(); });
    }
  }
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component& c = *go.components_[i];
    if (c.awoken_) GuardCall(c, "OnDestroy", [&] { c.RunOnDestroy(); });
  }
  if (go.startedRoutines_) {
    for (auto& r : routines_) {
      if (!r->finished && r->owner && &r->owner->gameObject() == &go) r->Destroy();
    }
  }
  // The children as they are now (a destroy step may move them), kept in one list for the whole
  // tree: a scene torn down allocates nothing per object.
  const size_t from = destroyKids_.size();
  const auto& kids = go.transform().children();
  destroyKids_.insert(destroyKids_.end(), kids.begin(), kids.end());
  const size_t to = destroyKids_.size();
  for (size_t i = from; i < to; ++i) DestroyNow(destroyKids_[i]->gameObject());
  destroyKids_.resize(from);
  for (auto& c : go.components_) c->MarkDead();
  go.MarkDead();
  dead_.push_back(&go);
  listsDirty_ = true;
}

void Runtime::DestroyComponentNow(Component& c) {
  if (!c.alive()) return;
  c.gameObject().BranchChanged();
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    GuardCall(c, "OnDisable", [&] { c.RunOnDisable(); });
  }
  if (c.awoken_) GuardCall(c, "OnDestroy", [&] { c.RunOnDestroy(); });
  for (auto& r : routines_) {
    if (!r->finished && r->owner == &c) r->Destroy();
  }
  c.MarkDead();
  lostComponents_.push_back(&c.gameObject());
  listsDirty_ = true;
}

void Runtime::CompactLists() {
  if (!listsDirty_) return;
  ++GameObject::structure_;
  auto deadS = [](const Scheduled& s) { return !s.c || !s.c->alive(); };
  for (int k = 0; k < kListCount; ++k) {
    lists_[k].erase(std::remove_if(lists_[k].begin(), lists_[k].end(), deadS), lists_[k].end());
    pending_[k].erase(std::remove_if(pending_[k].begin(), pending_[k].end(), deadS),
                      pending_[k].end());
    IndexList(k);
  }
  auto deadC = [](Component* c) { return !c || !c->alive(); };
  toStart_.erase(std::remove_if(toStart_.begin(), toStart_.end(), deadC), toStart_.end());
  awakeQueue_.erase(std::remove_if(awakeQueue_.begin(), awakeQueue_.end(), deadC),
                    awakeQueue_.end());

  // Drop dead components from living objects, detach dead objects from living parents, then
  // delete the dead objects, each in creation order. Only what died is visited: a frame in which
  // one object goes costs that object, not the whole scene.
  const auto byCreation = [](const GameObject* a, const GameObject* b) {
    return a->slot_ < b->slot_;
  };
  StableSort(lostComponents_, sortRoom_, byCreation);
  lostComponents_.erase(std::unique(lostComponents_.begin(), lostComponents_.end()),
                        lostComponents_.end());
  for (GameObject* go : lostComponents_) {
    if (!go->alive()) continue;  // goes as a whole below
    auto& comps = go->components_;
    bool lost = false;
    for (auto it = comps.begin(); it != comps.end();) {
      if (!(*it)->alive()) {
        (*it)->OnDetach();
        it = comps.erase(it);
        lost = true;
      } else {
        ++it;
      }
    }
    if (lost) go->BranchChanged();
  }
  lostComponents_.clear();
  if (dead_.size() * 4 >= objects_.size()) {
    // Much of the scene went (a scene torn down): its objects in creation order are the dead
    // ones of the object list, found in one pass; a sort would cost more.
    dead_.clear();
    for (const auto& go : objects_) {
      if (go && !go->alive()) dead_.push_back(go.get());
    }
  } else {
    StableSort(dead_, sortRoom_, byCreation);
  }
  // Living parents losing children, grouped parent by parent in creation order: each closes up
  // its list once, however many it loses.
  detach_.clear();
  for (GameObject* go : dead_) {
    Transform* p = go->transform().parent();
    if (p && p->gameObject().alive()) detach_.emplace_back(&p->gameObject(), go);
  }
  StableSort(detach_, detachRoom_, [](const auto& a, const auto& b) {
    return a.first->slot_ != b.first->slot_ ? a.first->slot_ < b.first->slot_
                                            : a.second->slot_ < b.second->slot_;
  });
  for (size_t i = 0; i < detach_.size();) {
    GameObject* parent = detach_[i].first;
    Transform& pt = parent->transform();
    for (; i < detach_.size() && detach_[i].first == parent; ++i) {
      // The branch's watchers leave with it; its own transforms are deleted unasked.
      if (const int64_t n = detach_[i].second->transform().watchedBelow_) pt.CountWatchers(-n);
    }
    auto& sib = pt.children_;
    sib.erase(std::remove_if(sib.begin(), sib.end(),
                             [](const Transform* t) { return !t->gameObject().alive(); }),
              sib.end());
    parent->BranchChanged();
  }
  for (GameObject* go : dead_) {
    objects_[go->slot_].reset();
    --liveObjects_;
    ++objectHoles_;
  }
  dead_.clear();
  // Closed up now and then, so that keeping creation order costs a pass per many deaths.
  if (objectHoles_ > 64 && objectHoles_ * 2 > objects_.size()) {
    size_t w = 0;
    for (size_t i = 0; i < objects_.size(); ++i) {
      if (!objects_[i]) continue;
      objects_[i]->slot_ = w;
      if (w != i) objects_[w] = std::move(objects_[i]);
      ++w;
    }
    objects_.resize(w);
    objectHoles_ = 0;
  }
  listsDirty_ = false;
}

void Runtime::EndOfFrame() {
  for (int round = 0; round < 16; ++round) {
    if (destroyQueue_.empty() && !sceneLoadPending_) break;
    while (!destroyQueue_.empty()) {
      std::vector<Object*> q;
      q.swap(destroyQueue_);
      for (Object* o : q) {
        if (!o->alive()) continue;
        if (auto* go = dynamic_cast<GameObject*>(o)) {
          DestroyNow(*go);
        } else {
          DestroyComponentNow(*static_cast<Component*>(o));
        }
      }
      destroyQueue_.reserve(64);
    }
    CompactLists();
    if (sceneLoadPending_) {
      sceneLoadPending_ = false;
      DoLoadScene(pendingScene_);
    }
  }
}

// ---------------------------------------------------------------- scenes

void Runtime::RegisterScene(const std::string& name, SceneBuilder builder) {
  scenes_[name] = std::move(builder);
}

bool Runtime::HasScene(const std::string& name) const { return scenes_.count(name) != 0; }

std::vector<std::string> Runtime::SceneNames() const {
  std::vector<std::string> names;
  names.reserve(scenes_.size());
  for (const auto& [name, builder] : scenes_) names.push_back(name);
  return names;
}

void Runtime::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it is not registered");
    return;
  }
  pendingScene_ = name;
  sceneLoadPending_ = true;
}

void Runtime::LoadSceneNow(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it is not registered");
    return;
  }
  DoLoadScene(name);
  EndOfFrame();
}

void Runtime::DoLoadScene(const std::string& name) {
  for (auto& go : objects_) {
    if (go && go->alive() && go->sceneId_ != kPersistentSceneId && !go->transform().parent())
      DestroyNow(*go);
  }
  CompactLists();
  activeSceneId_ = ++nextSceneId_;
  activeSceneName_ = name;
  SceneBuilder builder = scenes_[name];
  try {
    Build([&] { builder(*this); });
  } catch (const std::bad_alloc&) {
    throw;  // as in a component's step (ReportException)
  } catch (const std::exception& e) {
    Log::Error("Building the scene '" + name + "' failed: " + e.what());
  }
  auto listeners = sceneListeners_;
  for (auto& [id, fn] : listeners) fn(name);
}

void Runtime::DontDestroyOnLoad(GameObject& go) {
  go.transform().root().gameObject().SetSceneRecursive(kPersistentSceneId);
}

int Runtime::AddSceneLoadedListener(std::function<void(const std::string&)> fn) {
  int id = nextListenerId_++;
  sceneListeners_.emplace_back(id, std::move(fn));
  return id;
}

void Runtime::RemoveSceneLoadedListener(int id) {
  sceneListeners_.erase(std::remove_if(sceneListeners_.begin(), sceneListeners_.end(),
                                       [id](const auto& p) { return p.first == id; }),
                        sceneListeners_.end());
}

GameObject* Runtime::FindGameObject(std::string_view name) const {
  for (const auto& go : objects_) {
    if (go && go->alive() && go->activeInHierarchy() && go->name() == name) return go.get();
  }
  return nullptr;
}

size_t Runtime::objectCount() const { return liveObjects_; }

// ---------------------------------------------------------------- faults

void Runtime::Guard(Component& c, const char* step, const std::function<void()>& fn) {
  GuardCall(c, step, fn);
}

void Runtime::ReportException(Component& c, const char* step) {
  std::string what = "an unknown exception";
  try {
    throw;
  } catch (const std::bad_alloc&) {
    // Out of memory is no fault of one component: the run cannot go on, and ends as an error.
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Log::Error(
      Format("Exception in {} of {} on '{}': {}", step, c.TypeName(), c.gameObject().name(), what));
}

// ---------------------------------------------------------------- static helpers

float Time::deltaTime() {
  const TimeState& t = Runtime::Current().time();
  return t.inPhysicsStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return Runtime::Current().time().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return Runtime::Current().time().fixedDeltaTime; }
float Time::time() { return static_cast<float>(Runtime::Current().time().time); }
float Time::timeScale() { return Runtime::Current().time().timeScale; }
void Time::SetTimeScale(float scale) {
  Runtime::Current().time().timeScale = scale < 0.0f ? 0.0f : scale;
}
int Time::frameCount() { return Runtime::Current().time().frameCount; }
void Time::SetTargetFrameRate(int fps) { Runtime::Current().time().targetFrameRate = fps; }
int Time::targetFrameRate() { return Runtime::Current().time().targetFrameRate; }

Screen& Screen::Current() { return Runtime::Current().screen(); }
Input& Input::Current() { return Runtime::Current().input(); }

}  // namespace engine
