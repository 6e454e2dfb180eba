#include "content/scenes.h"

#if __has_include("content/showcase/showcase.h")
#include "content/showcase/showcase.h"
#define GAME_HAS_SHOWCASE 1
#endif

namespace content {

void RegisterScenes(engine::Runtime& rt) {
  rt.RegisterScene(kBootScene, BuildBootScene);
  rt.RegisterScene(kMainScene, BuildMainScene);
#ifdef GAME_HAS_SHOWCASE
  RegisterShowcase(rt);
#endif
}

}  // namespace content
