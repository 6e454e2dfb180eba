#pragma once
// Animators: play the named states of a controller on a skeleton of bone transforms.
//
// What an animator promises:
// - It has one layer, layer 0; each of its states plays a clip (a length, looping or not).
// - A cross-fade in fixed time blends from the present pose to the target state over the given
//   seconds, the target starting at an optional offset in seconds. While a cross-fade runs, the
//   current state is its source and the next state its target; once it has run its time, the
//   target is the current state. A cross-fade begun during another one starts from the pose shown
//   at that moment, and the state the interrupted one was heading for becomes the current state.
// - A state's normalized time is its time divided by its clip's length: 1.0 is one whole play,
//   and it keeps growing past 1 (a clip that does not loop holds its last pose).
// - `speed()` scales how fast states and cross-fades run; the clock is the scaled game time.
// - With `applyRootMotion()`, the horizontal movement of the controller's root bone moves the
//   animator's object instead of the bone.
// - Enabling an animator (or showing its object) plays the default state from its start.
//
// Bones are the transforms under the animator's object whose names the clips key; the animator
// binds them by name (depth first, hidden ones included) when it is first enabled, and takes
// their placement then as the bind pose the clips' offsets apply to.
//
// The animation system advances every enabled animator once per frame, after the timed routines,
// and poses its bones. An animator that culls (CullUpdateTransforms) and whose bounding sphere
// lies outside the main camera's view still advances its clocks, its cross-fades and its root
// motion, but leaves its bones as they are; they are posed again, for the clocks of that frame,
// late in the first frame it is seen (after the late steps, where the camera has moved), or
// whenever something asks the animator for the pose on screen. So what is drawn is the same
// either way, and characters far down a long course cost only their clocks.
//
// A culled animator with nothing but its clocks to move (no root motion) dozes: it leaves the
// system's walk, which keeps each frame's time step for it, and its clocks take those steps, one
// by one in order (the very float sums every frame would have made), whenever it is asked
// anything, told anything, switched off, moved, or when the camera may have come near enough to
// see it. Its settings are setters so that a change reaches it at once.
//
// A state whose clip does not loop, once its time is past every key, shows the same pose frame
// after frame: the animator keeps it and writes it to the bones again without working it out.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/render/model.h"

namespace engine {

class AnimationSystem;

// A snapshot of a state as it plays. `name` stays valid while the controller lives.
struct AnimatorStateInfo {
  std::string_view name;        // empty when nothing plays
  float time = 0.0f;            // seconds the state has played (from its start offset)
  float normalizedTime = 0.0f;  // time / length; grows past 1
  float length = 0.0f;          // the clip's length in seconds
  bool loop = false;
  bool IsName(std::string_view stateName) const { return !name.empty() && name == stateName; }
};

class Animator : public Behaviour, private Transform::PlacementWatcher {
 public:
  enum class CullingMode {
    AlwaysAnimate,         // poses the bones every frame
    CullUpdateTransforms,  // not while the bounding sphere is out of the main camera's view
  };

  // How fast states and cross-fades run (1: the scaled game time).
  float speed() const { return speed_; }
  void speed(float value);
  // The controller's root bone moves the object across the ground instead of the bone.
  bool applyRootMotion() const { return applyRootMotion_; }
  void applyRootMotion(bool value);
  CullingMode cullingMode() const { return cullingMode_; }
  void cullingMode(CullingMode value);
  // The bounding sphere for culling: around the object's position, this radius times the
  // largest part of its lossy scale. It must hold everything the bones carry, in every pose.
  float cullingRadius() const { return cullingRadius_; }
  void cullingRadius(float value);

  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  // Binds the new controller's bones; an enabled animator restarts in its default state.
  void SetController(std::shared_ptr<const AnimatorController> controller);

  // Cross-fades to `stateName` over `fixedTransitionDuration` seconds (0 or less switches at
  // once), starting it `fixedTimeOffset` seconds into its clip. An unknown state or a layer other
  // than 0 is logged and changes nothing.
  void CrossFadeInFixedTime(std::string_view stateName, float fixedTransitionDuration,
                            int layer = 0, float fixedTimeOffset = 0.0f);
  // Switches to `stateName` at once, at `normalizedTime` of its clip.
  void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // The target of the running cross-fade; empty when none runs.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  // 0 to 1 through the running cross-fade; 0 when none runs.
  float transitionProgress() const;
  bool HasState(int layer, std::string_view stateName) const;

  // Cross-fades and plays begun since creation (for tools and tests).
  int transitionsStarted() const { return transitionsStarted_; }

  // Advances the clocks by `deltaTime` seconds (times `speed`) and poses the bones. The
  // animation system calls it each frame with the scaled frame time.
  void Advance(float deltaTime);
  // Poses the bones for the present clocks without advancing them.
  void ApplyPose();
  // Finds the bones again and takes their present placement as the bind pose.
  void Rebind();
  int boneCount() const { return static_cast<int>(bones_.size()); }
  // A bone as it stands: while the animator is culled, as it was last posed.
  Transform* bone(int index) const { return bones_[static_cast<size_t>(index)].get(); }
  // The bones were left unposed while culled and have not been posed since.
  bool poseStale() const {
    CatchUp();
    return poseStale_;
  }
  // Where the culling sphere stands now.
  void CullingSphere(Vector3& center, float& radius) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void OnAttach() override;
  void OnDetach() override;
  void OnActiveChanged() override;

 private:
  struct Playback {
    int state = -1;
    float time = 0.0f;
  };

  int Resolve(std::string_view stateName, int layer, const char* what) const;
  AnimatorStateInfo InfoOf(const Playback& p) const;
  float StateSpeed(int state) const;
  void Restart();
  void EnsureBound();
  void Evaluate(const Playback& p, std::vector<BonePose>& out, uint64_t moment) const;
  Vector3 RootOffset(const Playback& p) const;

  friend class AnimationSystem;
  void OnPlacementChanged() override {
    outOfView_.Forget();
    Rouse();
  }
  // Culled for the main camera as it stands now: out of its view (asked again only once the
  // camera may have turned or moved enough to see it, or the animator moved).
  bool CulledNow(const Camera* camera, const CameraTravel& travel, const ViewVolume& view);
  OutOfView outOfView_;
  size_t systemSlot_ = SIZE_MAX;  // where it stands in the system's list
  bool culled_ = false;           // set by the system around Advance: leave the bones unposed
  bool poseStale_ = false;        // the bones show an earlier pose than the clocks

  float speed_ = 1.0f;
  bool applyRootMotion_ = false;
  CullingMode cullingMode_ = CullingMode::AlwaysAnimate;
  float cullingRadius_ = 2.0f;

  // Dormant: culled, with nothing but its clocks to move (no root motion), it is out of the
  // system's walk; the system keeps each frame's time step and wakes it when the camera may have
  // come near. Its clocks take the steps since `dormantFrom_` whenever anybody asks (CatchUp).
  AnimationSystem* system_ = nullptr;
  bool dormant_ = false;
  uint64_t dormantFrom_ = 0;  // the first of the system's steps its clocks have not taken
  int watchClass_ = -1;       // the system's watch list it stands on, and where
  size_t watchSlot_ = 0;
  // Brings a dormant animator's clocks up to now (they are the animator's state: asking for it
  // is what moves them, as if every frame had).
  void CatchUp() const;
  // Back into the walk, clocks caught up.
  void Rouse();
  // The clocks' move by one step of `d` seconds (times speed already); a cross-fade that has run
  // its time ends.
  void Clocks(float d);
  void EndTransitionIfDone();

  std::shared_ptr<const AnimatorController> controller_;
  Playback current_;
  Playback next_;
  bool inTransition_ = false;
  bool frozenSource_ = false;  // the cross-fade starts from `frozen_`, not from current_
  float transitionElapsed_ = 0.0f;
  float transitionDuration_ = 0.0f;
  int transitionsStarted_ = 0;

  bool bound_ = false;
  std::vector<Ref<Transform>> bones_;
  std::vector<BonePose> bind_;
  std::vector<std::vector<int>> trackBones_;  // per state: the bone of each track of its clip
  std::vector<uint8_t> posesEveryBone_;       // per state: some track of its clip poses each bone
  int rootBone_ = -1;

  // Scratch poses, kept to spare the frame allocations.
  std::vector<BonePose> frozen_;
  std::vector<BonePose> source_;
  std::vector<BonePose> target_;

  // A state whose clip does not loop shows its clip's last keys for every time past them all: once
  // posed there, `source_` holds that pose, and posing again writes it to the bones as it is
  // while the same state plays past that point with no cross-fade and the same bind pose and
  // root motion (a broken wall lying in pieces, a punch held after it landed).
  bool PoseHeld(bool rootMotion) const;
  // Works out the pose for the present clocks into `source_`.
  void PoseSource(bool rootMotion);
  void NoteHeld(bool rootMotion);
  void ForgetHeld() {
    held_ = false;
    holdState_ = -1;
  }
  bool held_ = false;  // `source_` holds the pose of `holdState_` past `holdAfter_`
  bool heldRootMotion_ = false;
  // The state whose clip's keys were last looked through, and the time past which it holds; the
  // keys are looked through again before a pose is taken as held, so keys moved earlier since
  // only delay the saving. (Clips are not rewritten while an animator holds their pose.)
  int holdState_ = -1;
  const AnimationClip* holdClip_ = nullptr;
  float holdAfter_ = 0.0f;
};

// Advances every enabled animator of the runtime once per frame (the frame's animate phase).
class AnimationSystem : public Subsystem {
 public:
  AnimationSystem();
  ~AnimationSystem() override;
  void OnAnimatePhase() override;
  // Poses the culled animators that the camera, now placed for the frame, sees.
  void OnLatePhase() override;
  // In the order they were made (null where one has gone since the frame began).
  const std::vector<Animator*>& animators() const { return animators_; }

 private:
  friend class Animator;
  void Tidy();
  std::vector<Animator*> animators_;
  size_t holes_ = 0;
  bool anyStale_ = false;

  // The walk: a bit per entry of `animators_`, set for every one but the dormant.
  std::vector<uint64_t> walk_;
  template <typename F>
  void ForEachInWalk(F&& step);
  void SetInWalk(size_t slot, bool in);
  bool walking_ = false;  // the animate phase's walk is under way, at `walkAt_`
  // The moment of play of the walk under way (0 outside one): no clip changes during a walk,
  // which runs nothing but the animators.
  uint64_t moment_ = 0;
  size_t walkAt_ = 0;

  // Each frame's time step, the last kSteps of them (a ring), `steps_` numbered from the first.
  static constexpr size_t kSteps = 1024;
  float steps_[kSteps] = {};
  uint64_t stepCount_ = 0;
  void CatchUp(Animator& a);
  void Rouse(Animator& a);
  void Drop(Animator& a);  // no longer dormant, nor anywhere on the dormant's lists
  void RouseAll();
  void Doze(Animator& a, const Camera& camera);
  void CatchUpSome();
  size_t sweepAt_ = 0;  // where CatchUpSome goes on from
  size_t dormantCount_ = 0;

  // The dormant wait on the camera's travel. A watch list per class of distance (up to 2^c
  // units), ordered by the travel at which the camera may see its farthest member.
  static constexpr int kWatchClasses = 17;
  struct Watch {
    double wakeAt = 0.0;  // turned x 2^c + moved, from which the camera may see it
    Animator* animator = nullptr;
  };
  std::vector<Watch> watches_[kWatchClasses];
  uint32_t watched_ = 0;  // a bit for each class with a list that is not empty
  void WatchPush(int c, Watch w);
  void WatchRemove(Animator& a);
  void WatchPlace(int c, size_t slot);
  void WakeNear(const Camera* camera);
  const Camera* watchCamera_ = nullptr;  // the camera and settings every watch was taken with
  uint64_t watchSettings_ = 0;
};

inline void Animator::CatchUp() const {
  if (dormant_) system_->CatchUp(const_cast<Animator&>(*this));
}

inline void Animator::Rouse() {
  if (dormant_) system_->Rouse(*this);
}

}  // namespace engine
