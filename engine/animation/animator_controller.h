#pragma once
// The states an animator can be in: named states on one layer (layer 0), each playing a clip.
// A controller is design-time data shared by every animator that plays it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"

namespace engine {

class AnimatorController {
 public:
  struct State {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1.0f;  // multiplies the animator's speed while this state plays
  };

  std::string name;
  // The bone whose horizontal movement becomes the object's movement under root motion; empty
  // for none.
  std::string rootBone;

  // Adds a state (a second state of the same name replaces the first). The first state added is
  // the default state unless SetDefaultState names another.
  AnimatorController& AddState(std::string stateName, std::shared_ptr<const AnimationClip> clip,
                               float speed = 1.0f);
  // False when there is no such state.
  bool SetDefaultState(std::string_view stateName);

  int FindState(std::string_view stateName) const;  // -1 when there is none
  int defaultState() const { return states_.empty() ? -1 : defaultState_; }
  const std::vector<State>& states() const { return states_; }
  const State& state(int index) const { return states_[static_cast<size_t>(index)]; }

  // The names of every bone a state's clip keys, each once, in first-use order.
  std::vector<std::string> BoneNames() const;

  // Those names, and for each state the index among them of each of its clip's tracks' bones:
  // worked out once for every animator that binds the controller (again should a state or a
  // clip's track count change).
  struct BoneMap {
    std::vector<std::string> names;
    std::vector<std::vector<int>> trackName;
  };
  const BoneMap& Bones() const;

 private:
  std::vector<State> states_;
  int defaultState_ = 0;
  mutable BoneMap bones_;
  mutable std::vector<std::pair<const AnimationClip*, size_t>> bonesFor_;  // each state's clip
  mutable bool bonesKnown_ = false;
};

}  // namespace engine
