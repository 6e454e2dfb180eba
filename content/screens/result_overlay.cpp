#include "content/screens/screens.h"
#include "game/screens/result_ui.h"

namespace content {

using namespace engine;

game::ResultUi* BuildResultOverlay(Transform& canvas, const GameData&) {
  GameObject& root = CreateUIObject("Result", &canvas);
  static_cast<RectTransform&>(root.transform()).Stretch();
  return &root.AddComponent<game::ResultUi>();
}

}  // namespace content
