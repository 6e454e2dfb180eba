#pragma once
// Level-clear reports to the outside services: one facade fans each report out to a fixed list
// of senders, one per service, but only when every one of them is ready.

#include <array>
#include <memory>

#include "game/flow/singleton.h"

namespace game::Analytics {

class ISendableEvent {
 public:
  virtual ~ISendableEvent() = default;
  virtual bool IsReady() const = 0;
  virtual void SendLevelClear(int level, int score) = 0;
};

// The social network's app events: "fb_mobile_level_achieved" with "fb_level".
class FacebookEventSender : public ISendableEvent {
 public:
  bool IsReady() const override;
  void SendLevelClear(int level, int score) override;
};

// The attribution service: "af_level_achieved" with "af_level" and "af_score".
class AppsFlayerEventSender : public ISendableEvent {
 public:
  bool IsReady() const override;
  void SendLevelClear(int level, int score) override;
};

class EventSender : public Singleton<EventSender> {
 public:
  // True when every sender is ready (asked in order; the first that is not ready ends the walk).
  bool IsReady() const;
  // Sends to every sender, in order, when all are ready; otherwise the error line
  // "Faild to SendLevelClear(), Not ready to send an event." and false.
  bool SendLevelClear(int level, int score);

 private:
  friend class Singleton<EventSender>;
  EventSender();
  std::array<std::unique_ptr<ISendableEvent>, 2> m_EventSenders;
};

}  // namespace game::Analytics
