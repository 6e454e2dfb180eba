// The boot scene: the start-up component with the three outside services' objects.

#include "content/scenes.h"
#include "engine/engine.h"
#include "engine/services/services.h"
#include "game/analytics/initialize.h"

namespace content {

using namespace engine;

void BuildBootScene(Runtime&) {
  GameObject& fbObject = GameObject::Create("FacebookSdkInitialize");
  auto& fb = fbObject.AddComponent<game::FacebookSdkInitialize>();

  GameObject& gaObject = GameObject::Create("GameAnalyticsInitialize");
  auto& ga = gaObject.AddComponent<game::GameAnalyticsInitialize>();
  // Kept for the whole process: it is the analytics service's listener.
  ga.m_IsDontDestory = true;

  GameObject& afObject = GameObject::Create("AppsFlyerObject");
  afObject.AddComponent<AttributionStartup>();

  GameObject& initObject = GameObject::Create("Initialize");
  auto& init = initObject.AddComponent<game::Initialize>();
  init.m_gameAnalyticsInitialize = &ga;
  init.m_facebookSdkInitialize = &fb;
  init.m_AppsFlyerObject = &afObject;
}

}  // namespace content
