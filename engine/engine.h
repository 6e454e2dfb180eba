#pragma once
// Everything a game component usually needs from the runtime.

#include "engine/core/data.h"
#include "engine/core/format.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "engine/input/input.h"
#include "engine/math/curve.h"
#include "engine/math/math.h"
#include "engine/render/model.h"
#include "engine/ui/ui.h"

namespace engine {

// Shorthands over the current runtime.
inline void Destroy(GameObject& go) { Runtime::Current().Destroy(go); }
inline void Destroy(Component& c) { Runtime::Current().Destroy(c); }
inline GameObject* Instantiate(const Template& t, Transform* parent = nullptr) {
  return Runtime::Current().Instantiate(t, parent);
}
inline void DontDestroyOnLoad(GameObject& go) { Runtime::Current().DontDestroyOnLoad(go); }

}  // namespace engine
