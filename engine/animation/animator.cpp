#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/model.h"

namespace engine {

namespace {

// Every transform below `t`, depth first, each before what lies below it and before its next
// sibling: the order a search for a bone by name meets them in.
void Below(Transform& t, std::vector<Transform*>& out) {
  for (Transform* child : t.children()) {
    out.push_back(child);
    Below(*child, out);
  }
}

// The time past which every channel of a clip that does not loop reads the same value (its
// last key; a channel of one key or none reads the same at any time). Keys are meant to be in
// time order; a channel whose first key lies later than its last holds only past both.
float HoldsAfter(const AnimationClip& clip) {
  float after = -std::numeric_limits<float>::infinity();
  auto channel = [&](const std::vector<VectorKey>& keys) {
    if (keys.size() < 2) return;
    after = std::max(after, std::max(keys.front().time, keys.back().time));
  };
  for (const BoneTrack& track : clip.tracks) {
    channel(track.rotation);
    channel(track.position);
    channel(track.scale);
  }
  return after;
}

// Time within one cycle of a looping clip; a clip that does not loop holds its ends itself.
float CycleTime(const AnimationClip& clip, float time) {
  if (!clip.loop) return time;
  float len = clip.safeLength();
  return time - std::floor(time / len) * len;
}

}  // namespace

// ---------------------------------------------------------------- binding

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  Rouse();
  controller_ = std::move(controller);
  bound_ = false;
  ForgetHeld();
  inTransition_ = false;
  current_ = {};
  next_ = {};
  if (awoken() && isActiveAndEnabled()) Restart();
}

void Animator::EnsureBound() {
  if (!bound_) Rebind();
}

void Animator::Rebind() {
  // The bind pose is taken from the bones as they would show, not as a culled animator left them.
  Rouse();
  if (poseStale_) ApplyPose();
  bound_ = true;
  ForgetHeld();
  bones_.clear();
  bind_.clear();
  trackBones_.clear();
  rootBone_ = -1;
  if (!controller_) return;

  const AnimatorController::BoneMap& map = controller_->Bones();
  const std::vector<std::string>& names = map.names;
  // A bone is the first transform below of its name. The lists are kept for the next rebind: a
  // course's load binds every character's animator.
  static auto& below = *new std::vector<Transform*>();
  static auto& indexOfName = *new std::vector<int>();
  below.clear();
  Below(transform(), below);
  indexOfName.assign(names.size(), -1);
  bones_.reserve(names.size());
  bind_.reserve(names.size());
  trackBones_.reserve(map.trackName.size());
  for (size_t i = 0; i < names.size(); ++i) {
    Transform* t = nullptr;
    for (Transform* candidate : below) {
      if (candidate->gameObject().name() == names[i]) {
        t = candidate;
        break;
      }
    }
    if (!t) {
      Log::Warning(
          Format("Animator '{0}': no bone '{1}' for its clips", gameObject().name(), names[i]));
      continue;
    }
    indexOfName[i] = static_cast<int>(bones_.size());
    bones_.emplace_back(t);
    bind_.push_back({t->localPosition(), t->localRotation(), t->localScale()});
    if (names[i] == controller_->rootBone) rootBone_ = indexOfName[i];
  }

  posesEveryBone_.clear();
  posesEveryBone_.reserve(map.trackName.size());
  for (const std::vector<int>& tracks : map.trackName) {
    std::vector<int> bonesOfTracks;
    bonesOfTracks.reserve(tracks.size());
    for (int name : tracks) bonesOfTracks.push_back(indexOfName[static_cast<size_t>(name)]);
    bool every = true;
    for (int b = 0; every && b < static_cast<int>(bones_.size()); ++b) {
      every = std::find(bonesOfTracks.begin(), bonesOfTracks.end(), b) != bonesOfTracks.end();
    }
    posesEveryBone_.push_back(every);
    trackBones_.push_back(std::move(bonesOfTracks));
  }
  frozen_.assign(bones_.size(), {});
  source_.assign(bones_.size(), {});
  target_.assign(bones_.size(), {});
}

void Animator::OnAttach() {
  AnimationSystem& sys = Runtime::Current().System<AnimationSystem>();
  sys.Tidy();
  system_ = &sys;
  systemSlot_ = sys.animators_.size();
  sys.animators_.push_back(this);
  sys.SetInWalk(systemSlot_, true);
  // Room on a watch list for every animator: one that dozes off in play allocates nothing.
  for (auto& list : sys.watches_) {
    if (list.capacity() < sys.animators_.size()) list.reserve(2 * sys.animators_.size());
  }
  transform().AddPlacementWatcher(*this);
}

void Animator::OnDetach() {
  transform().RemovePlacementWatcher(*this, gameObject().alive());
  if (auto* sys = Runtime::Current().FindSystem<AnimationSystem>()) {
    if (dormant_) sys->Drop(*this);
    // Its place is emptied, and closed up with the others' at the next frame: a scene torn down
    // costs one pass.
    auto& v = sys->animators_;
    size_t slot = systemSlot_;
    if (slot >= v.size() || v[slot] != this) {
      slot = static_cast<size_t>(std::find(v.begin(), v.end(), this) - v.begin());
    }
    if (slot < v.size()) {
      v[slot] = nullptr;
      sys->SetInWalk(slot, false);
      ++sys->holes_;
    }
  }
  system_ = nullptr;
}

void AnimationSystem::Tidy() {
  if (!holes_) return;
  size_t w = 0;
  for (Animator* a : animators_) {
    if (!a) continue;
    a->systemSlot_ = w;
    animators_[w++] = a;
  }
  animators_.resize(w);
  while (walk_.size() > (w + 63) / 64) walk_.pop_back();
  std::fill(walk_.begin(), walk_.end(), 0);
  for (size_t i = 0; i < w; ++i) SetInWalk(i, !animators_[i]->dormant_);
  holes_ = 0;
}

void Animator::OnEnable() { Restart(); }

// Switched off or hidden, it leaves the walk with the clocks it had then. One whose object is
// being destroyed stays as it is, dormant, until it goes (asked meanwhile, it still catches up):
// a scene torn down does not bring the clocks of its far characters up to date.
void Animator::OnDisable() {
  if (!destroyRequested() && !gameObject().destroyRequested()) Rouse();
}
void Animator::OnActiveChanged() { Rouse(); }

void Animator::speed(float value) {
  if (std::memcmp(&value, &speed_, sizeof value) == 0) return;
  CatchUp();
  speed_ = value;
}

void Animator::applyRootMotion(bool value) {
  if (value == applyRootMotion_) return;
  CatchUp();
  applyRootMotion_ = value;
  // Root motion moves the object while culled: such an animator takes every frame as it comes.
  if (value && rootBone_ >= 0) Rouse();
}

void Animator::cullingMode(CullingMode value) {
  if (value == cullingMode_) return;
  Rouse();
  cullingMode_ = value;
}

void Animator::cullingRadius(float value) {
  if (std::memcmp(&value, &cullingRadius_, sizeof value) == 0) return;
  Rouse();
  // Another sphere: what was known of the old one's place in the view says nothing of it.
  outOfView_.Forget();
  cullingRadius_ = value;
}

void Animator::Restart() {
  Rouse();
  EnsureBound();
  inTransition_ = false;
  frozenSource_ = false;
  next_ = {};
  current_ = {controller_ ? controller_->defaultState() : -1, 0.0f};
  ApplyPose();
}

// ---------------------------------------------------------------- requests

int Animator::Resolve(std::string_view stateName, int layer, const char* what) const {
  if (layer != 0) {
    Log::Warning(Format("Animator '{0}': {1}('{2}') on layer {3}; there is only layer 0",
                        gameObject().name(), what, stateName, layer));
    return -1;
  }
  int s = controller_ ? controller_->FindState(stateName) : -1;
  if (s < 0) {
    Log::Warning(Format("Animator '{0}': {1}: no state '{2}' on layer 0", gameObject().name(), what,
                        stateName));
  }
  return s;
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float fixedTransitionDuration,
                                    int layer, float fixedTimeOffset) {
  int s = Resolve(stateName, layer, "CrossFadeInFixedTime");
  if (s < 0) return;
  CatchUp();
  EnsureBound();
  ++transitionsStarted_;
  if (!(fixedTransitionDuration > 0.0f)) {
    current_ = {s, fixedTimeOffset};
    next_ = {};
    inTransition_ = false;
    frozenSource_ = false;
    return;
  }
  if (inTransition_) {
    // Start from what shows now; the state that was coming in stands as the current one. Bones
    // left unposed while culled are posed first, so the fade starts where it would have.
    if (poseStale_) ApplyPose();
    for (size_t b = 0; b < bones_.size(); ++b) {
      if (Transform* t = bones_[b].get()) {
        frozen_[b] = {t->localPosition(), t->localRotation(), t->localScale()};
      } else {
        frozen_[b] = bind_[b];
      }
    }
    frozenSource_ = true;
    current_ = next_;
  } else {
    frozenSource_ = false;
  }
  next_ = {s, fixedTimeOffset};
  inTransition_ = true;
  transitionElapsed_ = 0.0f;
  transitionDuration_ = fixedTransitionDuration;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  int s = Resolve(stateName, layer, "Play");
  if (s < 0) return;
  CatchUp();
  EnsureBound();
  ++transitionsStarted_;
  const auto& clip = controller_->state(s).clip;
  current_ = {s, normalizedTime * (clip ? clip->safeLength() : 1.0f)};
  next_ = {};
  inTransition_ = false;
  frozenSource_ = false;
}

// ---------------------------------------------------------------- queries

AnimatorStateInfo Animator::InfoOf(const Playback& p) const {
  AnimatorStateInfo info;
  if (!controller_ || p.state < 0) return info;
  const auto& st = controller_->state(p.state);
  info.name = st.name;
  info.time = p.time;
  info.length = st.clip ? st.clip->length : 0.0f;
  info.loop = st.clip && st.clip->loop;
  // A state without a clip counts its seconds.
  info.normalizedTime = p.time / (st.clip ? st.clip->safeLength() : 1.0f);
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  CatchUp();
  return layer == 0 ? InfoOf(current_) : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  CatchUp();
  return layer == 0 && inTransition_ ? InfoOf(next_) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
  CatchUp();
  return layer == 0 && inTransition_;
}

float Animator::transitionProgress() const {
  CatchUp();
  if (!inTransition_ || transitionDuration_ <= 0.0f) return 0.0f;
  return std::min(1.0f, transitionElapsed_ / transitionDuration_);
}

bool Animator::HasState(int layer, std::string_view stateName) const {
  return layer == 0 && controller_ && controller_->FindState(stateName) >= 0;
}

float Animator::StateSpeed(int state) const {
  return controller_ && state >= 0 ? controller_->state(state).speed : 1.0f;
}

// ---------------------------------------------------------------- playing

Vector3 Animator::RootOffset(const Playback& p) const {
  if (rootBone_ < 0 || p.state < 0) return Vector3(0.0f);
  const auto& clip = controller_->state(p.state).clip;
  if (!clip) return Vector3(0.0f);
  const auto& map = trackBones_[static_cast<size_t>(p.state)];
  for (size_t i = 0; i < map.size(); ++i) {
    if (map[i] != rootBone_) continue;
    const BoneTrack& track = clip->tracks[i];
    // Unwrapped: a looping root that ends ahead of where it began keeps going cycle after cycle.
    return clip->SampleChannel(track.position, track.interpolation, p.time, Vector3(0.0f));
  }
  return Vector3(0.0f);
}

void Animator::Clocks(float d) {
  current_.time += d * StateSpeed(current_.state);
  if (inTransition_) {
    next_.time += d * StateSpeed(next_.state);
    transitionElapsed_ += d;
  }
}

void Animator::EndTransitionIfDone() {
  if (inTransition_ && transitionElapsed_ >= transitionDuration_) {
    current_ = next_;
    next_ = {};
    inTransition_ = false;
    frozenSource_ = false;
  }
}

void Animator::Advance(float deltaTime) {
  Rouse();
  if (!controller_ || current_.state < 0) return;
  EnsureBound();
  const float d = deltaTime * speed_;
  const bool rootMotion = applyRootMotion_ && rootBone_ >= 0;
  Vector3 srcBefore(0.0f), dstBefore(0.0f);
  if (rootMotion) {
    srcBefore = RootOffset(current_);
    if (inTransition_) dstBefore = RootOffset(next_);
  }

  Clocks(d);

  if (rootMotion) {
    // Each state moves the object by its own progress, weighted by its share of the blend; a
    // frozen source stands still.
    Vector3 delta = frozenSource_ ? Vector3(0.0f) : RootOffset(current_) - srcBefore;
    if (inTransition_) {
      float w = transitionProgress();
      delta = delta * (1.0f - w) + (RootOffset(next_) - dstBefore) * w;
    }
    delta.y = 0.0f;
    Transform& t = transform();
    t.SetLocalPosition(t.localPosition() + t.localRotation() * (delta * t.localScale()));
  }

  EndTransitionIfDone();
  if (culled_) {
    poseStale_ = true;
    return;
  }
  ApplyPose();
}

void Animator::CullingSphere(Vector3& center, float& radius) const {
  const Vector3 s = glm::abs(transform().lossyScale());
  center = transform().position();
  radius = cullingRadius_ * std::max(s.x, std::max(s.y, s.z));
}

void Animator::Evaluate(const Playback& p, std::vector<BonePose>& out, uint64_t moment) const {
  const AnimationClip* clip = p.state < 0 ? nullptr : controller_->state(p.state).clip.get();
  if (!clip) {
    out = bind_;
    return;
  }
  const size_t state = static_cast<size_t>(p.state);
  // Every bone is posed whole by a track of the state's clip, or shows its bind pose.
  if (!posesEveryBone_[state]) out = bind_;
  clip->PoseTracks(trackBones_[state], CycleTime(*clip, p.time), bind_, out, moment);
}

bool Animator::PoseHeld(bool rootMotion) const {
  // `time > after` is false for a time that is no number: such a pose is worked out again.
  return held_ && holdState_ == current_.state && !inTransition_ && !frozenSource_ &&
         rootMotion == heldRootMotion_ &&
         controller_->state(current_.state).clip.get() == holdClip_ && current_.time > holdAfter_;
}

void Animator::NoteHeld(bool rootMotion) {
  held_ = false;
  if (inTransition_ || frozenSource_) return;
  const AnimationClip* clip = controller_->state(current_.state).clip.get();
  if (holdState_ != current_.state || holdClip_ != clip || current_.time > holdAfter_) {
    holdState_ = current_.state;
    holdClip_ = clip;
    // A state without a clip shows the bind pose at any time.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    holdAfter_ = clip ? (clip->loop ? kInf : HoldsAfter(*clip)) : -kInf;
  }
  if (!(current_.time > holdAfter_)) return;
  held_ = true;
  heldRootMotion_ = rootMotion;
}

void Animator::ApplyPose() {
  CatchUp();
  poseStale_ = false;
  if (!controller_ || current_.state < 0 || bones_.empty()) return;
  const bool rootMotion = applyRootMotion_ && rootBone_ >= 0;
  if (!PoseHeld(rootMotion)) PoseSource(rootMotion);
  for (size_t b = 0; b < bones_.size(); ++b) {
    Transform* t = bones_[b].get();
    if (!t) continue;
    const BonePose& p = source_[b];
    t->SetLocalPosition(p.position);
    t->SetLocalRotation(p.rotation);
    t->SetLocalScale(p.scale);
  }
}

void Animator::PoseSource(bool rootMotion) {
  const uint64_t moment =
      system_ && system_->moment_ ? system_->moment_ : AnimationClip::NewMoment();
  if (frozenSource_) {
    source_ = frozen_;
  } else {
    Evaluate(current_, source_, moment);
  }
  if (inTransition_) {
    Evaluate(next_, target_, moment);
    float w = transitionProgress();
    for (size_t b = 0; b < source_.size(); ++b) {
      BonePose& s = source_[b];
      const BonePose& e = target_[b];
      s.position = s.position + (e.position - s.position) * w;
      s.rotation = math::Slerp(s.rotation, e.rotation, w);
      s.scale = s.scale + (e.scale - s.scale) * w;
    }
  }
  if (rootMotion) {
    // The root bone keeps its bind place across the ground; the object moves instead.
    const size_t r = static_cast<size_t>(rootBone_);
    source_[r].position.x = bind_[r].position.x;
    source_[r].position.z = bind_[r].position.z;
  }
  NoteHeld(rootMotion);
}

// ---------------------------------------------------------------- the system

namespace {

// 2^c, the distance of a watch list's class.
double Scale(int c) { return static_cast<double>(uint64_t(1) << c); }

// The main camera and its view on the present screen; nullptr without a camera, when nothing is
// culled.
const Camera* MainView(ViewVolume& view) {
  const Camera* cam = Camera::main();
  if (!cam) return nullptr;
  const Screen& screen = Screen::Current();
  const float h = static_cast<float>(std::max(screen.height(), 1));
  view = cam->viewVolume(static_cast<float>(screen.width()) / h);
  return cam;
}

}  // namespace

bool Animator::CulledNow(const Camera* camera, const CameraTravel& travel, const ViewVolume& view) {
  if (!camera) return false;
  if (outOfView_.Holds(*camera, travel)) return true;
  Vector3 center;
  float radius = 0.0f;
  CullingSphere(center, radius);
  // A sphere that is no number is never culled: better posed than wrongly hidden.
  const bool culled = std::isfinite(radius) && std::isfinite(center.x) && std::isfinite(center.y) &&
                      std::isfinite(center.z) && !view.Sees(center, radius);
  if (culled) {
    outOfView_.Record(*camera, view, center, radius);
  } else {
    outOfView_.Forget();
  }
  return culled;
}

// ---------------------------------------------------------------- the dormant

AnimationSystem::AnimationSystem() = default;

AnimationSystem::~AnimationSystem() {
  for (Animator* a : animators_) {
    if (!a) continue;
    a->dormant_ = false;
    a->system_ = nullptr;
  }
}

template <typename F>
void AnimationSystem::ForEachInWalk(F&& step) {
  for (size_t word = 0; word < walk_.size(); ++word) {
    uint64_t bits = walk_[word];
    while (bits) {
      const size_t i = word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      if (i >= animators_.size()) break;
      step(i);
      // Read again after every step: one put back further on runs in this walk.
      bits = walk_[word] & ~((uint64_t(2) << (i % 64)) - 1);
    }
  }
}

void AnimationSystem::SetInWalk(size_t slot, bool in) {
  while (slot / 64 >= walk_.size()) walk_.push_back(0);
  const uint64_t bit = uint64_t(1) << (slot % 64);
  if (in) {
    walk_[slot / 64] |= bit;
  } else {
    walk_[slot / 64] &= ~bit;
  }
}

void AnimationSystem::CatchUp(Animator& a) {
  // In the animate phase's walk, this frame's step is the animator's only once the walk has
  // passed its place: one further on takes it at its turn, if it is back in the walk by then.
  uint64_t to = stepCount_;
  if (walking_ && a.systemSlot_ > walkAt_) --to;
  if (a.dormantFrom_ < to) {
    // The very sums each frame would have made, in order: a float add does not regroup.
    uint64_t i = a.dormantFrom_;
    for (; i < to && a.inTransition_; ++i) {
      a.Clocks(steps_[i % kSteps] * a.speed_);
      a.EndTransitionIfDone();
    }
    if (i < to) {
      const float speed = a.speed_;
      const float stateSpeed = a.StateSpeed(a.current_.state);
      float time = a.current_.time;
      for (; i < to; ++i) time += (steps_[i % kSteps] * speed) * stateSpeed;
      a.current_.time = time;
    }
    a.poseStale_ = true;
    a.dormantFrom_ = to;
  }
}

void AnimationSystem::Drop(Animator& a) {
  WatchRemove(a);
  a.dormant_ = false;
  --dormantCount_;
}

void AnimationSystem::Rouse(Animator& a) {
  CatchUp(a);
  Drop(a);
  SetInWalk(a.systemSlot_, true);
  if (a.poseStale_) anyStale_ = true;
}

void AnimationSystem::RouseAll() {
  for (Animator* a : animators_) {
    if (a && a->dormant_) Rouse(*a);
  }
}

void AnimationSystem::Doze(Animator& a, const Camera& camera) {
  const OutOfView& o = a.outOfView_;
  if (!(o.margin > 0.0f) || o.camera != &camera || !std::isfinite(o.distance)) return;
  if (dormantCount_ == 0) {
    watchCamera_ = &camera;
    watchSettings_ = o.at.settings;
  } else if (watchCamera_ != &camera || watchSettings_ != o.at.settings) {
    return;
  }
  // The class whose 2^c holds the distance: a look every frame asks whether turned x distance
  // + moved since the look has reached the margin; with 2^c for the distance, the wait ends no
  // later. What the sums' rounding could add is taken off.
  int c = 0;
  while (c < kWatchClasses && Scale(c) < double(o.distance)) ++c;
  if (c == kWatchClasses) return;
  const double scale = Scale(c);
  double wakeAt = double(o.margin) + o.at.turned * scale + o.at.moved;
  wakeAt -= 1e-9 * (std::fabs(wakeAt) + 1.0);
  a.dormant_ = true;
  a.dormantFrom_ = stepCount_;
  ++dormantCount_;
  WatchPush(c, {wakeAt, &a});
  SetInWalk(a.systemSlot_, false);
}

void AnimationSystem::WatchPlace(int c, size_t slot) {
  std::vector<Watch>& list = watches_[c];
  // Up while it wakes sooner than its parent, else down while a child wakes sooner.
  Watch w = list[slot];
  while (slot > 0 && w.wakeAt < list[(slot - 1) / 2].wakeAt) {
    list[slot] = list[(slot - 1) / 2];
    list[slot].animator->watchSlot_ = slot;
    slot = (slot - 1) / 2;
  }
  for (;;) {
    size_t child = 2 * slot + 1;
    if (child >= list.size()) break;
    if (child + 1 < list.size() && list[child + 1].wakeAt < list[child].wakeAt) ++child;
    if (!(list[child].wakeAt < w.wakeAt)) break;
    list[slot] = list[child];
    list[slot].animator->watchSlot_ = slot;
    slot = child;
  }
  list[slot] = w;
  w.animator->watchSlot_ = slot;
}

void AnimationSystem::WatchPush(int c, Watch w) {
  w.animator->watchClass_ = c;
  watched_ |= 1u << c;
  watches_[c].push_back(w);
  WatchPlace(c, watches_[c].size() - 1);
}

void AnimationSystem::WatchRemove(Animator& a) {
  const int c = a.watchClass_;
  if (c < 0) return;
  std::vector<Watch>& list = watches_[c];
  const size_t slot = a.watchSlot_;
  a.watchClass_ = -1;
  if (slot + 1 < list.size()) {
    list[slot] = list.back();
    list.pop_back();
    WatchPlace(c, slot);
  } else {
    list.pop_back();
  }
  if (list.empty()) watched_ &= ~(1u << c);
}

void AnimationSystem::WakeNear(const Camera* camera) {
  if (!dormantCount_) return;
  const CameraTravel travel = camera ? camera->travel() : CameraTravel{};
  if (!camera || camera != watchCamera_ || travel.settings != watchSettings_) {
    RouseAll();
    return;
  }
  for (uint32_t classes = watched_; classes; classes &= classes - 1) {
    const int c = __builtin_ctz(classes);
    std::vector<Watch>& list = watches_[c];
    const double now = travel.turned * Scale(c) + travel.moved;
    while (!list.empty() && !(list.front().wakeAt > now)) {
      Animator& a = *list.front().animator;
      // Looked at afresh: what its look then finds is what a look every frame would.
      a.outOfView_.Forget();
      Rouse(a);
    }
  }
}

void AnimationSystem::CatchUpSome() {
  // A few places a frame, round and round: each dormant takes its steps at least every quarter
  // of the ring (twice that if the list closed up over it), long before the ring comes round.
  const size_t n = animators_.size();
  for (size_t k = n * 4 / kSteps + 1; k > 0 && n; --k) {
    if (sweepAt_ >= n) sweepAt_ = 0;
    Animator* a = animators_[sweepAt_++];
    if (a && a->dormant_) CatchUp(*a);
  }
}

void AnimationSystem::OnAnimatePhase() {
  Tidy();
  if (animators_.empty()) return;
  Runtime& rt = Runtime::Current();
  const float dt = Time::deltaTime();
  if (dormantCount_) {
    // The camera as the last phase left it, or moved since: the dormant it may see now wake.
    WakeNear(Camera::main());
    CatchUpSome();
  }
  steps_[stepCount_ % kSteps] = dt;
  ++stepCount_;
  ViewVolume view;
  const Camera* camera = nullptr;
  CameraTravel travel;
  bool lookedForView = false;
  walking_ = true;
  moment_ = AnimationClip::NewMoment();
  ForEachInWalk([&](size_t i) {
    walkAt_ = i;
    Animator* a = animators_[i];
    if (!a || !a->awoken() || a->destroyRequested() || !a->isActiveAndEnabled()) return;
    if (a->cullingMode_ == Animator::CullingMode::CullUpdateTransforms) {
      if (!lookedForView) {
        lookedForView = true;
        camera = MainView(view);
        if (camera) travel = camera->travel();
      }
      a->culled_ = a->CulledNow(camera, travel, view);
    }
    rt.GuardCall(*a, "Animate", [&] { a->Advance(dt); });
    // Culled with nothing but its clocks to move, it leaves the walk until the camera may see it.
    if (a->culled_ && a->poseStale_ && !(a->applyRootMotion_ && a->rootBone_ >= 0) &&
        a->controller_ && a->current_.state >= 0 && a->alive() && !a->dormant_) {
      Doze(*a, *camera);
    }
    a->culled_ = false;
    if (a->poseStale_) anyStale_ = true;
  });
  walking_ = false;
  moment_ = 0;
}

void AnimationSystem::OnLatePhase() {
  if (!anyStale_ && !dormantCount_) return;
  const Camera* camera = Camera::main();
  WakeNear(camera);
  if (!anyStale_) return;
  anyStale_ = false;
  Runtime& rt = Runtime::Current();
  ViewVolume view;
  camera = MainView(view);
  const CameraTravel travel = camera ? camera->travel() : CameraTravel{};
  moment_ = AnimationClip::NewMoment();
  ForEachInWalk([&](size_t i) {
    Animator* a = animators_[i];
    if (!a || !a->poseStale_) return;
    if (!a->awoken() || a->destroyRequested() || !a->isActiveAndEnabled()) return;
    if (a->CulledNow(camera, travel, view)) {
      anyStale_ = true;
      return;
    }
    rt.GuardCall(*a, "Animate", [&] { a->ApplyPose(); });
  });
  moment_ = 0;
}

}  // namespace engine
