/*
 * Brings up the outside services and then leaves for the main scene. Initialize sets the order:
 * the social service in Awake, the analytics service in Start, and the scene load last, after the
 * objects to keep have been marked. A reference left unset is logged and skipped, and the load
 * still follows. The social service's callbacks activate the app or stop game time while the game
 * is hidden.
 */
#include "game/analytics/initialize.h"

namespace game {

void FacebookSdkInitialize::_Awake() {
  engine::DontDestroyOnLoad(gameObject());
  engine::SocialSdk& sdk = engine::Services::Current().social();
  if (sdk.IsInitialized()) {
    sdk.ActivateApp();
    return;
  }
  // The service calls back later; a weak reference keeps a late call from reaching a destroyed
  // component.
  engine::Ref<FacebookSdkInitialize> self(this);
  sdk.Init(
      [self] {
        if (self) self->InitCallback();
      },
      [self](bool isGameShown) {
        if (self) self->OnHideGame(isGameShown);
      });
}

void FacebookSdkInitialize::InitCallback() {
  engine::SocialSdk& sdk = engine::Services::Current().social();
  // The callback carries no result, so the service itself is asked whether it came up.
  if (sdk.IsInitialized()) {
    sdk.ActivateApp();
  } else {
    engine::Log::Info("Failed to Initialize the Facebook SDK");
  }
}

void FacebookSdkInitialize::OnHideGame(bool isGameShown) {
  engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

void GameAnalyticsInitialize::_Start() {
  engine::AnalyticsSdk& sdk = engine::Services::Current().analytics();
  // Set before Initialize, so that an outcome reported during it finds its listener.
  sdk.SetTrackingListener(this);
  sdk.Initialize();
}

void GameAnalyticsInitialize::OnDestroy() {
  // The service must not call a listener that is gone.
  if (engine::Runtime::HasCurrent())
    engine::Services::Current().analytics().SetTrackingListener(nullptr);
}

void Initialize::Awake() {
  if (FacebookSdkInitialize* fb = m_facebookSdkInitialize.get()) {
    fb->_Awake();
  } else {
    engine::Log::Error("Initialize: the social service's start-up object is not set");
  }
}

void Initialize::Start() {
  if (engine::GameObject* af = m_AppsFlyerObject.get()) {
    engine::DontDestroyOnLoad(*af);
  } else {
    engine::Log::Error("Initialize: the attribution service's object is not set");
  }
  if (GameAnalyticsInitialize* ga = m_gameAnalyticsInitialize.get()) {
    ga->_Start();
  } else {
    engine::Log::Error("Initialize: the analytics start-up object is not set");
  }
  engine::Runtime::Current().LoadScene(MAIN_SCENE);
}

}  // namespace game
