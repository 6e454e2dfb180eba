/*
 * Hands the runtime each scene's name with its builder function, then registers the showcase.
 */
#include "content/scenes.h"

#include "content/showcase/showcase.h"

namespace content {

void RegisterScenes(engine::Runtime& rt) {
  rt.RegisterScene(kBootScene, BuildBootScene);
  rt.RegisterScene(kMainScene, BuildMainScene);
  RegisterShowcase(rt);
}

}  // namespace content
