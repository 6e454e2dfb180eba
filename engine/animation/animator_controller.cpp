/*
 * Keeps states in a list addressed by index and works out one bone numbering shared by all their
 * clips. Adding a state and choosing the default both look names up through FindState. Bones
 * caches its result and rebuilds it when the states' clips or track counts differ from those it
 * last saw.
 */
#include "engine/animation/animator_controller.h"

#include <algorithm>

namespace engine {

AnimatorController& AnimatorController::AddState(std::string stateName,
                                                 std::shared_ptr<const AnimationClip> clip,
                                                 float speed) {
  // Looked up before the name is moved from; a replaced state keeps its index, so defaultState_
  // still points at the same name.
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

std::vector<std::string> AnimatorController::BoneNames() const { return Bones().names; }

const AnimatorController::BoneMap& AnimatorController::Bones() const {
  bool same = bonesKnown_ && bonesFor_.size() == states_.size();
  for (size_t i = 0; same && i < states_.size(); ++i) {
    const AnimationClip* clip = states_[i].clip.get();
    same = bonesFor_[i].first == clip && bonesFor_[i].second == (clip ? clip->tracks.size() : 0);
  }
  if (same) return bones_;
  bones_ = {};
  bonesFor_.clear();
  for (const State& s : states_) {
    std::vector<int> map;
    if (s.clip) {
      for (const BoneTrack& t : s.clip->tracks) {
        auto it = std::find(bones_.names.begin(), bones_.names.end(), t.bone);
        // insert returns the new element's place, so the index holds after a reallocation: tracks
        // hip, knee and then knee, arm map to {0, 1} and {1, 2}.
        if (it == bones_.names.end()) it = bones_.names.insert(it, t.bone);
        map.push_back(static_cast<int>(it - bones_.names.begin()));
      }
    }
    // A state without a clip gets an empty map, keeping trackName in step with states_.
    bones_.trackName.push_back(std::move(map));
    bonesFor_.emplace_back(s.clip.get(), s.clip ? s.clip->tracks.size() : 0);
  }
  bonesKnown_ = true;
  return bones_;
}

}  // namespace engine
