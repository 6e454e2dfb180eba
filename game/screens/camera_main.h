#pragma once
// The follow camera rig: a pivot on the followed transform and the camera on an arm from it, at
// a fixed direction in the pivot's frame (measured from the scene's placement at creation). Each
// mode (following the player, framing the boss fight, following the boss's flight, after the
// flight) has an entry with a target, a pivot rotation and an arm length; a mode change glides
// the rig to the new entry over one second of game time. Late in each frame, after placing
// itself, the camera re-places the player's level badge.

#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace game {

class LevelUi;
class Player;

class CameraMain : public engine::Behaviour {
 public:
  enum class CameraMode : int32_t {
    Player = 0,
    Boss = 1,
    Blow = 2,
    BlowAfter = 3,
    none = 4,
  };

  // One mode's entry: what the pivot follows, its rotation (Euler degrees), the arm's length.
  struct CameraParam {
    engine::Ref<engine::Transform> m_target;
    engine::Vector3 m_rot{0.0f};
    float m_arm = 10.0f;
  };

  static const char* ModeName(CameraMode mode);

  // Design time. The camera's transform is a child of the pivot m_cameraRoot.
  engine::Ref<engine::Camera> m_camera;
  engine::Ref<engine::Transform> m_target;
  engine::Ref<engine::Transform> m_cameraRoot;
  engine::Ref<game::Player> m_player;
  engine::Ref<LevelUi> m_levelUi;
  std::vector<CameraParam> m_cameraParam;  // indexed by CameraMode, Player to BlowAfter

  // The camera reacts in its next late step: a glide of 1 s to the mode's entry, reported as the
  // event "camera_mode". Several writes in one frame make one glide, to the last. A mode without
  // an entry, or whose entry has no target, is a configuration error (logged once): no glide
  // starts, and a glide in progress holds where it is until the next change.
  void CurrentCameraMode(CameraMode mode) { m_cameraMode = mode; }
  CameraMode CurrentCameraMode() const { return m_cameraMode; }
  // Follow `target` until the next mode change.
  void SetTarget(engine::Transform* target) { m_target = target; }
  game::Player* player() const { return m_player.get(); }
  void player(game::Player* value);
  // Kept for the debug page; nothing of the view reads them.
  float ArmLengthMag() const { return m_armLengthMag; }
  void ArmLengthMag(float value) { m_armLengthMag = value; }
  bool IsArmLengthMag() const { return m_isArmLengthMag; }
  void IsArmLengthMag(bool value) { m_isArmLengthMag = value; }

  // For tools and tests.
  bool IsLerp() const { return m_isLerp; }
  float ArmLength() const { return m_armLength; }
  engine::Transform* Target() const { return m_target.get(); }

  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void TargetCamera();
  // Eases the arm magnification for the frame, puts the camera at the end of the arm and turns
  // it toward `at`. The rig must be set.
  void PlaceOnArm(const engine::Vector3& at);
  // False when the mode has no usable entry (`none`, or a configuration error): no glide starts.
  bool StartChangeTarget(float duration);
  void StartChangeTargetImmediate() { StartChangeTarget(0.01f); }
  // nullptr when the mode has no entry or its entry no target (logged once; `none` is silent).
  const CameraParam* Entry(CameraMode mode);
  bool Rig();  // the camera and its pivot are set (logged once when not)
  void Missing(unsigned bit, std::string_view what,
               engine::LogLevel level = engine::LogLevel::Error);

  float m_armLength = 10.0f;
  float m_currentArmLengthMag = 1.0f;
  float m_armLengthMag = 0.01f;
  bool m_isArmLengthMag = false;
  engine::Vector3 m_arm{0.0f, 0.0f, -1.0f};
  CameraMode m_cameraMode = CameraMode::Player;
  CameraMode m_beforeCameraMode = CameraMode::Player;
  bool m_isLerp = false;
  engine::Vector3 m_lerpStartPos{0.0f};
  engine::Quaternion m_lerpStartRot{1.0f, 0.0f, 0.0f, 0.0f};
  float m_lerpStartArm = 0.0f;
  float m_lerpCount = 0.0f;
  float m_duration = 1.0f;
  unsigned reportedMissing_ = 0;
};

}  // namespace game
