#pragma once
// What the game tells whoever listens (the trace, the run summary, tools): one named event with a
// few fields, for instance {"event": "fight", "enemy": "Enemy_2", "outcome": "win"}. Nothing
// listens: nothing happens. Events are rare (changes, not frames) and reporting one allocates
// nothing; a listener that writes them out may.

#include <functional>
#include <initializer_list>
#include <string_view>
#include <variant>

namespace game {

struct EventField {
  std::string_view key;
  std::variant<int, double, bool, std::string_view> value;
};

struct GameEvent {
  std::string_view name;
  std::initializer_list<EventField> fields;

  // The field named `key`, or nullptr.
  const EventField* Find(std::string_view key) const;
  // The field's value when it has that kind, else the fallback.
  int Int(std::string_view key, int fallback = 0) const;
  std::string_view Str(std::string_view key, std::string_view fallback = {}) const;
};

using EventSink = std::function<void(const GameEvent&)>;

// Returns an id for RemoveEventSink. Sinks hear events in the order they were added; a sink
// never removes a sink while it hears.
int AddEventSink(EventSink sink);
void RemoveEventSink(int id);

void ReportEvent(std::string_view name, std::initializer_list<EventField> fields);

// A state machine changed state: {"event": "state", "machine": "Player", "id": "Player",
// "from": "Init", "to": "Move"}.
void ReportStateChange(std::string_view machine, std::string_view id, std::string_view from,
                       std::string_view to);

}  // namespace game
