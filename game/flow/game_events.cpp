/*
 * Passes named events from the game to its listeners: ReportEvent walks one process-wide list of
 * sinks in the order AddEventSink filled it and hands each the same event, whose fields a sink
 * reads back by key.
 */
#include "game/flow/game_events.h"

#include <utility>
#include <vector>

namespace game {

namespace {
struct Entry {
  int id;
  EventSink sink;
};
// Built on first use, so a sink may be added even while other files' statics are being
// initialised.
std::vector<Entry>& Sinks() {
  static std::vector<Entry> sinks;
  return sinks;
}
int g_nextId = 1;
}  // namespace

const EventField* GameEvent::Find(std::string_view key) const {
  for (const EventField& f : fields) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

int GameEvent::Int(std::string_view key, int fallback) const {
  const EventField* f = Find(key);
  if (!f) return fallback;
  if (const int* v = std::get_if<int>(&f->value)) return *v;
  return fallback;
}

std::string_view GameEvent::Str(std::string_view key, std::string_view fallback) const {
  const EventField* f = Find(key);
  if (!f) return fallback;
  if (const std::string_view* v = std::get_if<std::string_view>(&f->value)) return *v;
  return fallback;
}

int AddEventSink(EventSink sink) {
  int id = g_nextId++;
  Sinks().push_back({id, std::move(sink)});
  return id;
}

void RemoveEventSink(int id) {
  auto& sinks = Sinks();
  for (auto it = sinks.begin(); it != sinks.end(); ++it) {
    if (it->id == id) {
      sinks.erase(it);
      return;
    }
  }
}

void ReportEvent(std::string_view name, std::initializer_list<EventField> fields) {
  auto& sinks = Sinks();
  if (sinks.empty()) return;
  // The event only refers to the caller's field array and text, which may be gone once the report
  // returns; a sink that keeps anything must copy it.
  const GameEvent e{name, fields};
  // By index: a sink that adds another while it hears does not invalidate the walk.
  for (size_t i = 0; i < sinks.size(); ++i) {
    if (sinks[i].sink) sinks[i].sink(e);
  }
}

void ReportStateChange(std::string_view machine, std::string_view id, std::string_view from,
                       std::string_view to) {
  ReportEvent("state", {{"machine", machine}, {"id", id}, {"from", from}, {"to", to}});
}

}  // namespace game
