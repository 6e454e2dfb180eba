#include "game/screens/camera_main.h"

#include "game/player/player.h"

// Placeholder bodies: the rig's behaviour is being written.

namespace game {

const char* CameraMain::ModeName(CameraMode mode) {
  static const char* const kNames[] = {"Player", "Boss", "Blow", "BlowAfter", "none"};
  int v = static_cast<int>(mode);
  return (v >= 0 && v <= static_cast<int>(CameraMode::none)) ? kNames[v] : "?";
}

void CameraMain::player(game::Player* value) { m_player = value; }
void CameraMain::Awake() {}
void CameraMain::LateUpdate() {}
void CameraMain::TargetCamera() {}
void CameraMain::StartChangeTarget(float) {}
const CameraMain::CameraParam* CameraMain::Entry(CameraMode) { return nullptr; }

}  // namespace game
