#include "app/haptics.h"

#include <string_view>

#include "game/flow/game_events.h"

namespace app {

namespace {

// A tap for a win and for each wall, a longer knock, a pause and a longer one for a beating.
// Plain arrays: nothing is made before main, where an allocation that fails could not be caught.
constexpr int kWon[] = {30};
constexpr int kBeaten[] = {70, 60, 140};
constexpr int kWall[] = {20};

// The character's state machine tells the moment of each outcome: it enters its strike on a win
// and its defeat (or a draw, which ends in defeat) on a loss.
std::span<const int> ForState(std::string_view from, std::string_view to) {
  if (to == "BattleAttack" || to == "BossBattleAttack") return kWon;
  if (to == "BattleDraw" || to == "BossBattleDraw") return kBeaten;
  // A draw goes on to its defeat, which is felt once.
  if ((to == "BattleLose" && from != "BattleDraw") ||
      (to == "BossBattleLose" && from != "BossBattleDraw")) {
    return kBeaten;
  }
  return {};
}

}  // namespace

void Haptics::Attach(Vibrate vibrate, Trace& trace) {
  Detach();
  vibrate_ = std::move(vibrate);
  trace_ = &trace;
  sink_ = game::AddEventSink([this](const game::GameEvent& e) {
    if (e.name == "wall_break") {
      Feel("wall_break", kWall);
    } else if (e.name == "state" && e.Str("machine") == "Player") {
      std::span<const int> pattern = ForState(e.Str("from"), e.Str("to"));
      if (!pattern.empty()) Feel(pattern.data() == kWon ? "fight_won" : "beaten", pattern);
    }
  });
}

void Haptics::Detach() {
  if (sink_ != 0) game::RemoveEventSink(sink_);
  sink_ = 0;
  vibrate_ = nullptr;
  trace_ = nullptr;
}

void Haptics::Feel(const char* cause, std::span<const int> pattern) {
  if (!vibrate_ || !vibrate_(pattern)) return;
  if (!trace_) return;
  int ms = 0;
  for (int part : pattern) ms += part;
  trace_->Emit({{"event", "haptic"}, {"cause", cause}, {"ms", ms}});
}

}  // namespace app
