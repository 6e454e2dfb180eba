#include "game/screens/sprite_list_display.h"

namespace game {

void SpriteListDisplay::Awake() { Index(m_index); }

void SpriteListDisplay::Index(int value) {
  if (!m_spriteList && !missingListLogged_) {
    missingListLogged_ = true;
    engine::Log::Warning(
        engine::Format("SpriteListDisplay on '{0}': no sprite list is set", gameObject().name()));
  }
  SetSprite(m_spriteList ? m_spriteList->GetSprite(value) : nullptr);
  m_index = value;
}

void SpriteListDisplay::SetSprite(const std::shared_ptr<engine::Sprite>& sprite) {
  if (engine::SpriteRenderer* r = m_spriteRenderer.get()) {
    r->sprite = sprite;
  } else if (engine::Image* img = m_image.get()) {
    img->sprite = sprite;
    // An image without a sprite would draw a plain rectangle; no sprite means no picture.
    img->SetEnabled(sprite != nullptr);
  }
}

}  // namespace game
