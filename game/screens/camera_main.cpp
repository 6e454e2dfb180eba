#include "game/screens/camera_main.h"

#include <limits>
#include <string_view>

#include "game/flow/game_events.h"
#include "game/flow/log_once.h"
#include "game/player/player.h"
#include "game/screens/level_ui.h"

namespace game {

namespace {

// Bits of the once-only configuration reports: one per mode for a missing entry, one per mode
// for an entry without a target, then the rig's own pieces.
constexpr unsigned kNoEntry = 0;
constexpr unsigned kNoEntryTarget = 8;
constexpr unsigned kNoCamera = 1u << 16;
constexpr unsigned kNoRoot = 1u << 17;
constexpr unsigned kNoTarget = 1u << 18;
constexpr unsigned kNoBadge = 1u << 19;

}  // namespace

const char* CameraMain::ModeName(CameraMode mode) {
  static const char* const kNames[] = {"Player", "Boss", "Blow", "BlowAfter", "none"};
  int v = static_cast<int>(mode);
  return (v >= 0 && v <= static_cast<int>(CameraMode::none)) ? kNames[v] : "?";
}

void CameraMain::player(game::Player* value) { m_player = value; }

void CameraMain::Missing(unsigned bit, std::string_view what, engine::LogLevel level) {
  if (!FirstTime(reportedMissing_, bit)) return;
  engine::Log::Write(level, engine::Format("CameraMain: {0}", what));
}

bool CameraMain::Rig() {
  if (!m_camera) Missing(kNoCamera, "the camera is not set");
  if (!m_cameraRoot) Missing(kNoRoot, "the camera's pivot is not set");
  return m_camera && m_cameraRoot;
}

const CameraMain::CameraParam* CameraMain::Entry(CameraMode mode) {
  if (mode == CameraMode::none) return nullptr;  // no entry by design
  const int v = static_cast<int>(mode);
  const unsigned bit = v >= 0 && v < 8 ? 1u << v : 1u << 7;
  if (v < 0 || static_cast<size_t>(v) >= m_cameraParam.size()) {
    if (!(reportedMissing_ & (bit << kNoEntry))) {
      Missing(bit << kNoEntry,
              engine::Format("there is no entry for the camera mode {0} ({1})", ModeName(mode), v));
    }
    return nullptr;
  }
  const CameraParam& entry = m_cameraParam[static_cast<size_t>(v)];
  if (!entry.m_target) {
    if (!(reportedMissing_ & (bit << kNoEntryTarget))) {
      Missing(bit << kNoEntryTarget,
              engine::Format("the entry of the camera mode {0} has no target", ModeName(mode)));
    }
    return nullptr;
  }
  return &entry;
}

void CameraMain::Awake() {
  m_isArmLengthMag = false;
  m_isLerp = false;
  m_currentArmLengthMag = 1.0f;
  m_armLengthMag = 0.01f;
  m_cameraMode = m_beforeCameraMode = CameraMode::Player;
  if (!Rig()) return;

  // The scene's placement of the camera gives the arm's direction for every mode and its first
  // length.
  if (engine::Transform* target = m_target.get()) {
    engine::Vector3 arm = m_camera->transform().position() - target->position();
    m_armLength = glm::length(arm);
    m_arm = engine::math::Normalized(arm);
    m_cameraRoot->SetPosition(target->position());
  }
  TargetCamera();
  StartChangeTargetImmediate();
}

void CameraMain::TargetCamera() {
  if (!Rig()) return;
  engine::Transform* target = m_target.get();
  if (!target) {
    Missing(kNoTarget, "there is no target to follow");
    return;
  }
  const engine::Vector3 at = target->position();
  m_cameraRoot->SetPosition(at);
  PlaceOnArm(at);
}

void CameraMain::PlaceOnArm(const engine::Vector3& at) {
  m_currentArmLengthMag += (1.0f - m_currentArmLengthMag) * engine::Time::deltaTime();
  engine::Transform& cam = m_camera->transform();
  cam.SetLocalPosition(m_arm * m_armLength * m_currentArmLengthMag);
  cam.LookAt(at);
}

bool CameraMain::StartChangeTarget(float duration) {
  if (m_cameraMode == CameraMode::none) return false;
  const CameraParam* entry = Entry(m_cameraMode);
  if (!entry || !Rig()) return false;  // the rig stays as it is
  m_duration = duration;
  m_lerpStartPos = m_cameraRoot->position();
  m_lerpStartRot = m_cameraRoot->rotation();
  m_lerpStartArm = m_armLength;
  m_lerpCount = 0.0f;
  m_isLerp = true;
  m_target = entry->m_target;
  return true;
}

void CameraMain::OnDisable() {
  // No longer looked at each frame: far badges resting on it look for themselves again.
  LevelUi::WakeResting();
}

void CameraMain::LateUpdate() {
  if (m_cameraMode != m_beforeCameraMode && StartChangeTarget(1.0f)) {
    ReportEvent("camera_mode", {{"mode", std::string_view(ModeName(m_cameraMode))}});
  }
  m_beforeCameraMode = m_cameraMode;

  if (m_isLerp) {
    // A mode without a usable entry holds the rig where the glide left it until the next change.
    const CameraParam* entry = Entry(m_cameraMode);
    if (entry && Rig()) {
      const float dt = engine::Time::deltaTime();
      if (m_lerpCount > 1.0f) {
        m_lerpCount = 1.0f;
        m_isLerp = false;
      } else {
        m_lerpCount += m_duration > 0.0f ? dt / m_duration : std::numeric_limits<float>::infinity();
      }
      const float t = engine::math::Clamp01(m_lerpCount);
      const engine::Vector3 pivot =
          engine::math::Lerp(m_lerpStartPos, entry->m_target->position(), t);
      m_cameraRoot->SetPosition(pivot);
      m_cameraRoot->SetRotation(
          engine::math::Slerp(m_lerpStartRot, engine::math::Euler(entry->m_rot), t));
      m_armLength = engine::math::Lerp(m_lerpStartArm, entry->m_arm * m_currentArmLengthMag, t);
      PlaceOnArm(pivot);
    }
  } else {
    TargetCamera();
  }

  // The badge is projected with the camera's final placement of the frame; far badges resting
  // on the camera learn of it before their turns.
  if (engine::Camera* cam = m_camera.get()) LevelUi::CameraPlaced(*cam);
  if (LevelUi* badge = m_levelUi.get()) {
    badge->UpdatePos();
  } else {
    // The view itself does not need it.
    Missing(kNoBadge, "the player's level badge is not set", engine::LogLevel::Warning);
  }
}

}  // namespace game
