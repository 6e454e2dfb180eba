#pragma once
// Dumbbells, the pickups that raise the player's level, and the generators that lay them out in
// clusters: a generator fills a grid with a requested number of dumbbells at random cells,
// recolours them all when the player's colour changes (a hop-and-spin act with a burst half-way),
// and throws them away and makes new ones whenever the stage is generated again.
//
// While a cluster lies out of the main camera's view, its act is not posed frame by frame: its
// dumbbells take the pose of the moment when it comes into view, before the burst (which starts
// where each one stands), and at the act's end.

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "game/flow/game_param.h"

namespace game {

// The motion of the colour-change act over its progress 0..1: only PosY and Rot drive it.
class AnimCurve {
 public:
  engine::AnimationCurve m_animPosX;
  engine::AnimationCurve m_animPosY;
  engine::AnimationCurve m_animPosZ;
  engine::Vector3 m_RotVec{0.0f, 1.0f, 0.0f};  // the spin's axis
  engine::AnimationCurve m_animRot;            // in turns

  const engine::AnimationCurve& PosX() const { return m_animPosX; }
  const engine::AnimationCurve& PosY() const { return m_animPosY; }
  const engine::AnimationCurve& PosZ() const { return m_animPosZ; }
  const engine::Vector3& RotVec() const { return m_RotVec; }
  const engine::AnimationCurve& Rot() const { return m_animRot; }
};

// A generator's default count and colour slot.
struct DumbbellParam {
  int m_count = 0;
  GameParam::ColorType m_colorType = GameParam::ColorType::Dumbbell;

  int Count() const { return m_count; }
  GameParam::ColorType ColorType() const { return m_colorType; }
};

// The pickup. Its object carries a collider and is tagged "Dumbbell".
class Dumbbell : public engine::Behaviour {
 public:
  // Design time.
  std::shared_ptr<const AnimCurve> m_animCurve;
  engine::Ref<engine::MeshRenderer> m_meshRenderer;
  engine::Ref<engine::Transform> m_animTarget;  // the visual that hops and spins

  engine::Transform* AnimTarget() const { return m_animTarget.get(); }
  bool IsActive() const { return m_isActive; }
  // Poses the visual for the act's progress `time`: its local position becomes PosY(time) up from
  // its parent's origin, its local rotation Rot(time) turns about RotVec. So the visual rests at
  // the origin of its parent: a curve ending at 0 and a whole number of turns leave it at rest.
  void ChangeAnim(float time);
  // The pose ChangeAnim gives for `curve` at `time`: the visual's local position and rotation.
  static void PoseAt(const AnimCurve& curve, float time, engine::Vector3& position,
                     engine::Quaternion& rotation);
  // Poses the visual as ChangeAnim does for a pose already worked out with this dumbbell's
  // curve (PoseAt).
  void SetPose(const engine::Vector3& position, const engine::Quaternion& rotation);
  // Collected: inactive and hidden.
  void StartGetAct();
  // On the course: active and shown.
  void _Reset();

  void Awake() override;

 private:
  // Says once that the curve or the visual is missing; true when both are there.
  bool CanPose();

  bool m_isActive = false;
  bool missingLogged_ = false;
};

class ActClocks;

class DumbbellGenerator : public engine::Behaviour, private engine::Transform::PlacementWatcher {
 public:
  ~DumbbellGenerator() override;
  // Design time.
  engine::Template m_dumbbell;  // makes one dumbbell (a Dumbbell in the generator's material)
  std::shared_ptr<engine::Material> m_dumbbellMaterial;  // shared by this cluster's dumbbells
  engine::Ref<engine::Transform> m_parent;               // the grid is laid out in its local space
  engine::Ref<engine::Transform> m_GenerateArea;         // its local scale's x and z: columns, rows
  game::DumbbellParam m_param;

  // Destroys the old dumbbells and places `createCount` new ones (negative: the design count) at
  // random cells of the grid, at most one per cell. An area with no whole column or row has no
  // cells. The new dumbbells are named after the generator with a running number ("Cluster_7"),
  // unique over the generator's life.
  void Init(int createCount);
  // The shared material takes `color` at once.
  void SetColor(const engine::Color& color);
  // Starts the hop-and-spin act over `duration` seconds of game time (restarting one that runs):
  // the colour applies and every uncollected dumbbell bursts on the first frame past half-way; the
  // end pose then stays, and dumbbells of later generations take it in the next frame. A duration
  // of 0 or less is over in the first frame.
  void ChangeAct(const engine::Color& color, float duration);
  // The palette entry of this cluster's colour type (nothing colours the dumbbells with it).
  engine::Color GetColor() const;
  const game::DumbbellParam& DumbbellParam() const { return m_param; }
  const std::vector<engine::Ref<Dumbbell>>& Dumbbells() const { return m_dumbbells; }

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class ActClocks;
  void Generate(int CreateCount);
  std::vector<engine::Vector3> GeneratePos(int x, int z, int num);
  void Missing(unsigned bit, const char* what);  // logged once per missing piece

  // Poses every dumbbell for the act's progress `time`.
  void PoseAll(float time);
  // The cluster, hopping dumbbells and all, is out of the main camera's view.
  bool OutOfSight();

  std::vector<engine::Ref<Dumbbell>> m_dumbbells;
  float m_changeActTime = 1.0f;
  float m_changeActCount = 0.0f;
  bool m_changeAct = false;
  bool m_colorChange = false;
  bool m_endPosed = false;  // every dumbbell of this generation shows the act's end pose
  engine::Color m_changeColor;
  std::vector<engine::Vector3> m_v3Temp;
  int m_createdCount = 0;  // numbers the dumbbells' names
  unsigned missingLogged_ = 0;
  // The act's poses are behind: the dumbbells show an earlier pose than that of `lastPose_`
  // (the progress the last frame of the act posed for).
  bool posesBehind_ = false;
  float lastPose_ = 0.0f;
  bool eagerToEnd_ = false;  // laid out anew in the middle of the act: posed every frame
  // Where the cluster stands for OutOfSight, and for which layout of it.
  engine::OutOfView outOfView_;
  bool sphereKnown_ = false;
  engine::Vector3 sphereCenter_{0.0f};
  float sphereRadius_ = 0.0f;
  engine::Vector3 parentAt_{0.0f};
  size_t sphereCount_ = 0;
  // Out of sight in its act, the cluster rests on a clock shared by the clusters whose counts
  // hold the same bits with the same act time (`ActClocks`), which wakes it when it may burst,
  // end or come into sight; it takes the clock's count back at its next step.
  ActClocks* clocks_ = nullptr;
  int clockSlot_ = -1;  // the clock it counts by, or none
  int restSlot_ = -1;   // its place among the resting, or awake
  // The grid it watches (laid out on it), so that a resting cluster's grid is looked at only
  // after something moved it.
  engine::Ref<engine::Transform> watchedGrid_;
  void WatchGrid(engine::Transform* grid);
  void OnPlacementChanged() override;
  // Takes the count it would hold at this frame's turn from its clock, and leaves it.
  void TakeClock();
  void LeaveClock();
};

}  // namespace game
