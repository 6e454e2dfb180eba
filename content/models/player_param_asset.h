#pragma once
// The player's tuning asset made from the data file's "player" section.

#include <memory>

#include "content/data.h"
#include "game/player/player_param.h"

namespace content {

// The game's one asset, made and loaded from Data().player on first use and kept for the whole
// run, so edits through its properties (the debug page) outlive scene reloads, as they last until
// the asset is loaded again.
std::shared_ptr<game::PlayerParam> PlayerParamAsset();

// A fresh asset from `data`, loaded.
std::shared_ptr<game::PlayerParam> MakePlayerParam(const PlayerParamData& data);

}  // namespace content
