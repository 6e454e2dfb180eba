/*
 * Reports a cleared level to two outside services, all or nothing: the facade asks the senders in
 * turn whether they are ready and passes the report on only if both are. Each sender looks up the
 * current services at every call instead of keeping a pointer, so without a runtime it is not
 * ready and sends nothing. A refused report is logged and dropped, not queued.
 */
#include "game/analytics/event_sender.h"

#include <string>

#include "engine/services/services.h"

namespace game::Analytics {

namespace {
// No runtime (a report outside any game) means no services to report to.
engine::Services* CurrentServices() {
  return engine::Runtime::HasCurrent() ? &engine::Services::Current() : nullptr;
}
}  // namespace

bool FacebookEventSender::IsReady() const {
  engine::Services* s = CurrentServices();
  return s && s->social().IsInitialized();
}

void FacebookEventSender::SendLevelClear(int level, int /*score*/) {
  engine::Services* s = CurrentServices();
  // Guards only against a missing runtime; whether the service is initialised is left to the
  // facade's check.
  if (!s) return;
  engine::EventParams params{{"fb_level", std::to_string(level)}};
  s->social().LogAppEvent("fb_mobile_level_achieved", -1.0f, params);
  engine::Log::Info("FB.LogAppEvent( AppEventName.AchievedLevel )");
}

bool AppsFlayerEventSender::IsReady() const {
  engine::Services* s = CurrentServices();
  return s && !s->attribution().IsStopped();
}

void AppsFlayerEventSender::SendLevelClear(int level, int score) {
  engine::Services* s = CurrentServices();
  if (!s) return;
  engine::EventParams params{{"af_level", std::to_string(level)},
                             {"af_score", std::to_string(score)}};
  s->attribution().SendEvent("af_level_achieved", params);
  engine::Log::Info("AppsFlyer.sendEvent( AFInAppEvents.LEVEL_ACHIEVED )");
}

EventSender::EventSender()
    : m_EventSenders{std::make_unique<FacebookEventSender>(),
                     std::make_unique<AppsFlayerEventSender>()} {}

bool EventSender::IsReady() const {
  for (const auto& sender : m_EventSenders) {
    if (!sender->IsReady()) return false;
  }
  return true;
}

bool EventSender::SendLevelClear(int level, int score) {
  if (!IsReady()) {
    engine::Log::Error("Faild to SendLevelClear(), Not ready to send an event.");
    return false;
  }
  for (const auto& sender : m_EventSenders) sender->SendLevelClear(level, score);
  // True means handed on, not delivered: the senders return nothing.
  return true;
}

}  // namespace game::Analytics
