#include "engine/animation/animator_controller.h"

#include <algorithm>

namespace engine {

AnimatorController& AnimatorController::AddState(std::string stateName,
                                                 std::shared_ptr<const AnimationClip> clip,
                                                 float speed) {
  int existing = FindState(stateName);
  State s{std::move(stateName), std::move(clip), speed};
  if (existing >= 0) {
    states_[static_cast<size_t>(existing)] = std::move(s);
  } else {
    states_.push_back(std::move(s));
  }
  return *this;
}

bool AnimatorController::SetDefaultState(std::string_view stateName) {
  int i = FindState(stateName);
  if (i < 0) return false;
  defaultState_ = i;
  return true;
}

int AnimatorController::FindState(std::string_view stateName) const {
  for (size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == stateName) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string> AnimatorController::BoneNames() const {
  std::vector<std::string> names;
  for (const State& s : states_) {
    if (!s.clip) continue;
    for (const BoneTrack& t : s.clip->tracks) {
      if (std::find(names.begin(), names.end(), t.bone) == names.end()) names.push_back(t.bone);
    }
  }
  return names;
}

}  // namespace engine
