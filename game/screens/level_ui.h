#pragma once
// A character's level badge: a sprite-digit number on the screen-space canvas that hangs over a
// point of the character (projected by the main camera every frame, late in the frame) and pops
// along a scale curve when the level changes.
//
// A badge whose point lies far off the screen (further out than its pictures reach, with room to
// spare) and that was last placed far off the screen too is left where it is: both places show
// nothing, and placing it costs more than projecting the point. While its target stands and the
// camera rig says the camera cannot have come near enough, its late step rests.

#include "engine/engine.h"
#include "game/screens/number_ui.h"

namespace game {

class LevelUi : public engine::Behaviour, private engine::Transform::PlacementWatcher {
 public:
  // Design time.
  engine::AnimationCurve m_scaleAnimCurve =
      engine::AnimationCurve::Constant(1.0f);  // progress 0..1 -> scale
  engine::Ref<NumberUi> m_number;
  float m_scaleAnimDuration = 0.25f;  // seconds
  bool m_fixedPos = false;            // stay put instead of following the target

  // Scale 1, the main camera, m_level = 1 (not the start level), follow `target`, show
  // `startLevel`, then place the badge. A running pop goes on.
  void Init(engine::Transform* target, int startLevel);
  // Shows `level` and pops, unless it is the level of the last ChangeLevel (or 1 after Init).
  void ChangeLevel(int level);
  void StartScaleAnim();
  void SetTarget(engine::Transform* target);
  // Makes room on `target` for the badge's watch, so that following it later (a change of body
  // in play) allocates nothing.
  void MakeRoomToFollow(engine::Transform* target);
  // To the camera's projection of the target: x, y in screen pixels, z the distance.
  void UpdatePos();

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  ~LevelUi() override;

  // The camera rig has placed `camera` where it stands for the rest of the frame's late steps
  // (it runs before the badges): far badges resting on it wake, in time for their turns, where
  // the camera may have moved enough to bring them near, or their target or camera is gone.
  static void CameraPlaced(const engine::Camera& camera);
  // The rig will not look any more: every resting badge wakes.
  static void WakeResting();

  // For tools and tests.
  bool isScaleAnim() const { return m_isScaleAnim; }
  float scaleAnimCount() const { return m_scaleAnimCount; }
  int level() const { return m_level; }
  engine::Transform* target() const { return m_target.get(); }

 private:
  engine::Ref<engine::Camera> m_camera;
  float m_scaleAnimCount = 0.0f;
  bool m_isScaleAnim = false;
  engine::Ref<engine::Transform> m_target;
  int m_level = 1;
  bool missingLogged_ = false;
  bool placedFar_ = false;      // last placed where none of it shows
  float reachPerScale_ = 0.0f;  // how far its pictures reach from its place, per unit of scale
  void MeasureReach();
  // While left far off the screen: where its point stood, and how far it lay beyond the planes
  // through the camera that bound where its pictures could show (with the camera's travel then),
  // so that it is not even projected until the camera may have moved enough to bring it near.
  struct FarWatch {
    const engine::Camera* camera = nullptr;
    engine::CameraTravel at;
    engine::Vector3 point{0.0f};
    float distance = 0.0f;
    float margin = -1.0f;
  } farWatch_;
  void WatchFar(const engine::Camera& camera, const engine::Vector3& point, float marginPixels);
  // The target is watched, so that a far badge need not work out its point again while the
  // target stands where it stood (a target placed unseen, under a canvas rectangle, is looked
  // at every time).
  engine::Ref<engine::Transform> watched_;
  bool targetMoved_ = true;  // since farWatch_.point was taken
  bool targetTracked_ = false;
  void Watch(engine::Transform* target);
  void OnPlacementChanged() override {
    targetMoved_ = true;
    LeaveRest();
  }
  // A far badge whose target it hears of and that the rig looks at rests its late step (see
  // CameraPlaced) until its target moves, it pops, it is given a target or the camera may have
  // come near: its late step would only have found it still far.
  static constexpr uint32_t kNotResting = ~0u;
  uint32_t boardSlot_ = kNotResting;
  void Place(bool lateStep);
  void MayRest(const engine::Camera& cam, const engine::Transform& target);
  void LeaveRest(bool wake = true);
};

}  // namespace game
