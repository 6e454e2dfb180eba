#pragma once
// The three outside services the game reports to: a social network's app events, an install
// attribution service and a game-analytics service. The game sees only these interfaces. The
// local implementations here do what the real ones promise (initialise later, or fail when told
// to; accept events), and keep a journal of every call and event that the trace and the journal
// file show. No identifiers or keys are built in: a service that needs one reads it from its
// settings.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/atomic_file.h"
#include "engine/core/runtime.h"

namespace engine {

// Event parameters in the order they were added.
using EventParams = std::vector<std::pair<std::string, std::string>>;

// One journal line: which service, which call, and its details in order.
struct ServiceCall {
  std::string service;  // "social", "attribution", "analytics"
  std::string call;     // "init", "activateApp", "logAppEvent", ...
  EventParams fields;   // e.g. {"name", "fb_mobile_level_achieved"}
  EventParams params;   // the event's own parameters, if any
  int frame = 0;
};

class ServiceJournal {
 public:
  void Record(ServiceCall call);
  const std::vector<ServiceCall>& calls() const { return calls_; }
  int Count(const std::string& service, const std::string& call) const;
  // Forgets the calls recorded so far (a long run writes them out as it goes, then lets go).
  void Clear() { calls_.clear(); }
  // Appends every call as one JSON line: {"service":..,"call":..,<fields>,"params":{..}}. The
  // file is replaced whole by what it held plus the new lines (engine/core/atomic_file.h), so a
  // failed append (a full disk) leaves it as it was. Returns false when the file cannot be
  // written, with the reason in `error` when given, else in an error line of the log.
  bool AppendTo(const std::string& path, std::string* error = nullptr) const;
  // Writes every call as above to `file`, which the caller commits.
  bool AppendTo(AtomicFile& file, std::string* error = nullptr) const;
  static std::string ToJson(const ServiceCall& c);
  // Called for each new call (the trace listens here).
  std::function<void(const ServiceCall&)> onCall;

 private:
  std::vector<ServiceCall> calls_;
};

// ---------------------------------------------------------------- interfaces

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  // Completes later (on a following frame): `onInitComplete` once, whether it worked or not.
  // `onHideGame` whenever the service's own screens cover (false) or uncover (true) the game.
  virtual void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) = 0;
  virtual void ActivateApp() = 0;
  // `valueToSum` < 0 means none.
  virtual void LogAppEvent(const std::string& name, float valueToSum,
                           const EventParams& params) = 0;
};

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;
  virtual void Start(const std::string& appKey) = 0;
  virtual bool IsStopped() const = 0;
  virtual void SendEvent(const std::string& name, const EventParams& params) = 0;
};

// The outcomes of a tracking-authorisation request, as the analytics service reports them.
class TrackingAuthorizationListener {
 public:
  virtual ~TrackingAuthorizationListener() = default;
  virtual void GameAnalyticsATTListenerNotDetermined() = 0;
  virtual void GameAnalyticsATTListenerRestricted() = 0;
  virtual void GameAnalyticsATTListenerDenied() = 0;
  virtual void GameAnalyticsATTListenerAuthorized() = 0;
};

class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  virtual void SetTrackingListener(TrackingAuthorizationListener* listener) = 0;
};

// ---------------------------------------------------------------- local implementations

struct ServiceSettings {
  // A failing service records its failure in the journal ("initFailed", "startFailed",
  // "initializeFailed"); the attribution and analytics services also log a warning (the game
  // itself reports a failed social start).
  bool socialFails = false;       // the social service's initialisation reports failure
  bool attributionFails = false;  // the attribution service never starts (stays stopped)
  bool analyticsFails = false;    // the analytics service never initialises
  int socialInitFrames = 1;       // frames until the social initialisation completes
  std::string attributionAppKey;  // from the environment (GAME_ATTRIBUTION_APP_KEY), never built in
};

class LocalSocialSdk : public SocialSdk {
 public:
  LocalSocialSdk(ServiceJournal& journal, const ServiceSettings& settings)
      : journal_(journal), settings_(settings) {}
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) override;
  void ActivateApp() override;
  void LogAppEvent(const std::string& name, float valueToSum, const EventParams& params) override;

  // Advances a pending initialisation (called once per frame).
  void Pump();
  // Simulates the service's own screen covering (false) or uncovering (true) the game.
  void SimulateHide(bool isGameShown);

 private:
  ServiceJournal& journal_;
  const ServiceSettings& settings_;
  bool initialized_ = false;
  int pendingFrames_ = -1;
  std::function<void()> onInit_;
  std::function<void(bool)> onHide_;
};

class LocalAttributionSdk : public AttributionSdk {
 public:
  LocalAttributionSdk(ServiceJournal& journal, const ServiceSettings& settings)
      : journal_(journal), settings_(settings) {}
  void Start(const std::string& appKey) override;
  bool IsStopped() const override { return !started_; }
  void SendEvent(const std::string& name, const EventParams& params) override;

 private:
  ServiceJournal& journal_;
  const ServiceSettings& settings_;
  bool started_ = false;
};

class LocalAnalyticsSdk : public AnalyticsSdk {
 public:
  LocalAnalyticsSdk(ServiceJournal& journal, const ServiceSettings& settings)
      : journal_(journal), settings_(settings) {}
  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }
  void SetTrackingListener(TrackingAuthorizationListener* listener) override {
    listener_ = listener;
  }
  TrackingAuthorizationListener* trackingListener() const { return listener_; }

 private:
  ServiceJournal& journal_;
  const ServiceSettings& settings_;
  bool initialized_ = false;
  TrackingAuthorizationListener* listener_ = nullptr;
};

// The runtime's services: the local implementations unless replaced.
class Services : public Subsystem {
 public:
  Services();
  ServiceSettings& settings() { return settings_; }
  ServiceJournal& journal() { return journal_; }

  SocialSdk& social() { return *social_; }
  AttributionSdk& attribution() { return *attribution_; }
  AnalyticsSdk& analytics() { return *analytics_; }
  void SetSocial(std::unique_ptr<SocialSdk> s) { social_ = std::move(s); }
  void SetAttribution(std::unique_ptr<AttributionSdk> s) { attribution_ = std::move(s); }
  void SetAnalytics(std::unique_ptr<AnalyticsSdk> s) { analytics_ = std::move(s); }
  // The local social service when it is the one in use (for simulated events), else nullptr.
  LocalSocialSdk* localSocial() { return dynamic_cast<LocalSocialSdk*>(social_.get()); }

  void OnInputPhase() override;

  // The current runtime's services.
  static Services& Current() { return Runtime::Current().System<Services>(); }

 private:
  ServiceSettings settings_;
  ServiceJournal journal_;
  std::unique_ptr<SocialSdk> social_;
  std::unique_ptr<AttributionSdk> attribution_;
  std::unique_ptr<AnalyticsSdk> analytics_;
};

// The attribution service's own start-up component: starts the service with its settings.
class AttributionStartup : public Behaviour {
 public:
  // Design time: the service's application key; when empty, the one in the service settings.
  std::string appKey;
  void Start() override;
};

}  // namespace engine
