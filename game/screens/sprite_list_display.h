#pragma once
// Shows one sprite of a sprite list, chosen by index, on a world sprite renderer or, failing
// that, on a canvas image. An index with no sprite shows no picture.

#include <memory>

#include "engine/engine.h"
#include "game/screens/sprite_list.h"

namespace game {

class SpriteListDisplay : public engine::Behaviour {
 public:
  // Design time.
  int m_index = 0;
  engine::Ref<engine::SpriteRenderer> m_spriteRenderer;  // optional
  engine::Ref<engine::Image> m_image;                    // optional
  std::shared_ptr<SpriteList> m_spriteList;

  int Index() const { return m_index; }
  void Index(int value);

  // Shows the design-time index.
  void Awake() override;

 private:
  // On the sprite renderer if set, else on the image; none clears the picture.
  void SetSprite(const std::shared_ptr<engine::Sprite>& sprite);
  bool missingListLogged_ = false;
};

}  // namespace game
