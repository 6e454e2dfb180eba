#pragma once
// The game's table-driven state machines (the game flow, the character, the enemies, the boss):
// each state has a function returning the next state, or none to stay. The character, the enemies
// and the boss share the step below, which also remembers the state that ran; the game flow keeps
// no such state and calls its table itself.

#include <array>
#include <cstddef>

namespace game {

// Whether `s` is a state with a function: neither none (0) nor MAX nor outside the enumeration.
template <typename State>
constexpr bool IsStateValue(State s) {
  const int v = static_cast<int>(s);
  return v > 0 && v < static_cast<int>(State::MAX);
}

// Calls the function of `state` and returns its result. `before` then takes the value of `state`
// after the call: a state written during the call (a callback, another component) counts as the
// one that ran, so its entry actions run in the next step. The caller makes a result that is not
// none the new state (setting the state it is already in changes nothing).
template <typename Owner, typename State, size_t N>
State StepStateTable(Owner& owner, const std::array<State (Owner::*)(), N>& table,
                     const State& state, State& before) {
  if (!IsStateValue(state) || static_cast<size_t>(state) >= N) return State::none;
  State (Owner::*f)() = table[static_cast<size_t>(state)];
  if (!f) return State::none;
  const State next = (owner.*f)();
  before = state;
  return next;
}

}  // namespace game
