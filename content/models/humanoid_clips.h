#pragma once
// The clips of the humanoid rig and the controller that plays them, with a state for every name
// the game requests: Idle, Move (a brisk run), Attack_1 (a right punch; Attack_2 is the left
// punch, Attack_3 and Attack_4 repeat them), Death (a fall onto the back), Happy (a cheer with
// both arms up), BlowStart (flung back and flailing), BlowLoop (tumbling), BlowEnd (lying dazed).
// Attack_1..4 and Death play once and hold their last pose; the others loop. Idle is the
// default state.

#include <memory>
#include <string_view>

#include "engine/animation/animator_controller.h"

namespace content {

std::shared_ptr<const engine::AnimatorController> HumanoidController();

// The clip a state plays, or null.
std::shared_ptr<const engine::AnimationClip> HumanoidClip(std::string_view stateName);

}  // namespace content
