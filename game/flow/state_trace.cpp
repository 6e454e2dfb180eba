/*
 * Holds one process-wide sink, built on first use, and forwards each reported state change while
 * it is set.
 */
#include "game/flow/state_trace.h"

namespace game {

namespace {
StateSink& Sink() {
  static StateSink sink;
  return sink;
}
}  // namespace

void SetStateSink(StateSink sink) { Sink() = std::move(sink); }

void ReportStateChange(std::string_view machine, std::string_view from, std::string_view to) {
  if (Sink()) Sink()(machine, from, to);
}

}  // namespace game
