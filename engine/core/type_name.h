#pragma once
// Readable class names for log lines, from the names the compiler gives types.

#include <string>
#include <string_view>

namespace engine {

// The readable form of a class's mangled name (what `typeid(T).name()` gives): namespaces,
// nested and local classes and simple template arguments, as "game::Player",
// "(anonymous namespace)::Helper", "game::Slider<int>" or "Check()::Probe". A name in a form it
// does not read (one with back references, for one) comes back unchanged: log lines stay
// truthful, only less tidy.
std::string ReadableTypeName(std::string_view mangled);

}  // namespace engine
