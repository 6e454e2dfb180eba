/*
 * Stands in for the outside services by writing what the game asks of them into one journal, which
 * Services owns and its local implementations share by reference, along with the settings that
 * make them fail. Calls are recorded at once, but the social start finishes later, counted down by
 * Pump from the input phase. The journal stays in memory until AppendTo turns it into JSON lines.
 */
#include "engine/services/services.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

// ---------------------------------------------------------------- journal

void ServiceJournal::Record(ServiceCall call) {
  // Without a current runtime the frame keeps the caller's value, 0 by default.
  if (Runtime::HasCurrent()) call.frame = Runtime::Current().time().frameCount;
  calls_.push_back(std::move(call));
  // The listener gets a reference into calls_, good only until the next Record or Clear.
  if (onCall) onCall(calls_.back());
}

int ServiceJournal::Count(const std::string& service, const std::string& call) const {
  int n = 0;
  for (const ServiceCall& c : calls_) n += (c.service == service && c.call == call);
  return n;
}

std::string ServiceJournal::ToJson(const ServiceCall& c) {
  nlohmann::ordered_json j;
  j["service"] = c.service;
  j["call"] = c.call;
  // Values stay strings, and a field named like an earlier key replaces its value. The frame is
  // not written.
  for (const auto& [k, v] : c.fields) j[k] = v;
  if (!c.params.empty()) {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (const auto& [k, v] : c.params) p[k] = v;
    j["params"] = p;
  }
  return j.dump();
}

namespace {
// Always returns false, so callers can chain it after a failed step with ||.
bool JournalFailed(const std::string& path, const std::string& why, std::string* error) {
  if (error) {
    *error = why;
  } else {
    Log::Error("The service journal cannot be written to " + path + ": " + why);
  }
  return false;
}
}  // namespace

bool ServiceJournal::AppendTo(AtomicFile& file, std::string* error) const {
  std::string text;
  for (const ServiceCall& c : calls_) text += ToJson(c) + '\n';
  return file.Write(text) || JournalFailed(file.path(), file.error(), error);
}

bool ServiceJournal::AppendTo(const std::string& path, std::string* error) const {
  AtomicFile file;
  if (!file.Open(path, AtomicFile::Mode::Append)) return JournalFailed(path, file.error(), error);
  // The inner call has already reported its failure; reporting here too would log it twice.
  if (!AppendTo(file, error)) return false;
  return file.Commit() || JournalFailed(path, file.error(), error);
}

// ---------------------------------------------------------------- social

void LocalSocialSdk::Init(std::function<void()> onInitComplete,
                          std::function<void(bool)> onHideGame) {
  journal_.Record({"social", "init", {}, {}});
  onInit_ = std::move(onInitComplete);
  onHide_ = std::move(onHideGame);
  // A negative setting counts as 0, since a negative count means nothing is pending and Pump would
  // never complete.
  pendingFrames_ = std::max(0, settings_.socialInitFrames);
}

void LocalSocialSdk::Pump() {
  if (pendingFrames_ < 0) return;
  // With socialInitFrames at 1, the first Pump takes the count to 0 and returns; the second
  // completes. At 0 the first one does.
  if (pendingFrames_-- > 0) return;
  pendingFrames_ = -1;
  initialized_ = !settings_.socialFails;
  journal_.Record({"social", initialized_ ? "initialized" : "initFailed", {}, {}});
  // Runs a copy, after the state is settled, so the callback may call Init again, replacing
  // onInit_ and starting a new wait.
  if (auto cb = onInit_) cb();
}

void LocalSocialSdk::SimulateHide(bool isGameShown) {
  journal_.Record({"social", "hideGame", {{"isGameShown", isGameShown ? "true" : "false"}}, {}});
  if (auto cb = onHide_) cb(isGameShown);
}

void LocalSocialSdk::ActivateApp() { journal_.Record({"social", "activateApp", {}, {}}); }

void LocalSocialSdk::LogAppEvent(const std::string& name, float valueToSum,
                                 const EventParams& params) {
  EventParams fields{{"name", name}};
  // Zero is a real value and is recorded as "0.000000"; a negative one leaves the field out.
  if (valueToSum >= 0.0f) fields.emplace_back("valueToSum", std::to_string(valueToSum));
  journal_.Record({"social", "logAppEvent", std::move(fields), params});
}

// ---------------------------------------------------------------- attribution

void LocalAttributionSdk::Start(const std::string& appKey) {
  // The key is a secret of the build: the journal says whether one was given, never its value.
  journal_.Record({"attribution", "start", {{"hasKey", appKey.empty() ? "false" : "true"}}, {}});
  started_ = !settings_.attributionFails;
  if (!started_) {
    journal_.Record({"attribution", "startFailed", {}, {}});
    Log::Warning("The attribution service failed to start");
  }
}

// Events are journalled even while the service is stopped.
void LocalAttributionSdk::SendEvent(const std::string& name, const EventParams& params) {
  journal_.Record({"attribution", "sendEvent", {{"name", name}}, params});
}

// ---------------------------------------------------------------- analytics

void LocalAnalyticsSdk::Initialize() {
  journal_.Record({"analytics", "initialize", {}, {}});
  if (settings_.analyticsFails) {
    journal_.Record({"analytics", "initializeFailed", {}, {}});
    Log::Warning("The analytics service failed to initialise");
    return;
  }
  initialized_ = true;
}

// ---------------------------------------------------------------- the runtime's services

Services::Services()
    : social_(std::make_unique<LocalSocialSdk>(journal_, settings_)),
      attribution_(std::make_unique<LocalAttributionSdk>(journal_, settings_)),
      analytics_(std::make_unique<LocalAnalyticsSdk>(journal_, settings_)) {}

void Services::OnInputPhase() {
  // A replacement social service is not pumped here: localSocial() gives null for it.
  if (LocalSocialSdk* s = localSocial()) s->Pump();
}

void AttributionStartup::Start() {
  Services& s = Services::Current();
  s.attribution().Start(appKey.empty() ? s.settings().attributionAppKey : appKey);
}

}  // namespace engine
