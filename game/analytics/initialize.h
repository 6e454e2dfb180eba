#pragma once
// Start-up of the boot scene: brings up the three outside services, keeps the objects that must
// outlive the boot scene, and hands over to "MainScene".

#include "engine/engine.h"
#include "engine/services/services.h"
#include "game/flow/singleton.h"

namespace game {

// Starts the social network's service; its object lives for the whole process so the service's
// callbacks stay valid after the boot scene is gone.
class FacebookSdkInitialize : public engine::Behaviour {
 public:
  void _Awake();

 private:
  void InitCallback();
  void OnHideGame(bool isGameShown);
};

// Starts the analytics service; also the service's listener for tracking-authorisation outcomes,
// each of which initialises the service as _Start does.
class GameAnalyticsInitialize : public SingletonBehaviour<engine::Behaviour>,
                                public engine::TrackingAuthorizationListener {
 public:
  void _Start();
  void GameAnalyticsATTListenerNotDetermined() override { _Start(); }
  void GameAnalyticsATTListenerRestricted() override { _Start(); }
  void GameAnalyticsATTListenerDenied() override { _Start(); }
  void GameAnalyticsATTListenerAuthorized() override { _Start(); }
  void OnDestroy() override;
};

class Initialize : public engine::Behaviour {
 public:
  static constexpr const char* MAIN_SCENE = "MainScene";

  // Design time.
  engine::Ref<GameAnalyticsInitialize> m_gameAnalyticsInitialize;
  engine::Ref<FacebookSdkInitialize> m_facebookSdkInitialize;
  engine::Ref<engine::GameObject> m_AppsFlyerObject;

  void Awake() override;
  void Start() override;
};

}  // namespace game
