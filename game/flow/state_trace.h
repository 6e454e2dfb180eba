#pragma once
// State machines report their changes here ("GameMain": Init -> FadeIn); the app's trace writes
// them out. No sink: nothing happens.

#include <functional>
#include <string_view>

namespace game {

using StateSink =
    std::function<void(std::string_view machine, std::string_view from, std::string_view to)>;

void SetStateSink(StateSink sink);
void ReportStateChange(std::string_view machine, std::string_view from, std::string_view to);

}  // namespace game
