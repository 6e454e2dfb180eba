/*
 * Registers images and texts as layout elements while attached and tells the layout their
 * preferred sizes. An image answers from its sprite, a text by measuring itself through a small
 * cache.
 */
#include "engine/ui/graphic.h"

#include "engine/render/font.h"
#include "engine/ui/layout_index.h"
#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return AsRect(&transform()); }

void Image::OnAttach() { RegisterLayoutElement(*this, *this); }
void Image::OnDetach() { UnregisterLayoutElement(*this, *this); }
void Text::OnAttach() { RegisterLayoutElement(*this, *this); }
void Text::OnDetach() { UnregisterLayoutElement(*this, *this); }

float Image::preferredWidth() const { return sprite ? sprite->rect.width : 0.0f; }
float Image::preferredHeight() const { return sprite ? sprite->rect.height : 0.0f; }

// A fresh cache holds size -1, so the first call measures. Alignment is left out of the key
// because it isn't passed to the measuring.
Vector2 Text::MeasureCached(float maxWidth, Measured& cache) const {
  // Layout asks every frame; measuring only when the text or its box changed keeps it cheap.
  if (cache.fontSize != fontSize || cache.maxWidth != maxWidth || cache.text != text) {
    TextLayoutOptions o;
    o.maxWidth = maxWidth;
    cache.size = text.empty() ? Vector2(0.0f) : Font::Default().Measure(text, fontSize, o);
    cache.text = text;
    cache.fontSize = fontSize;
    cache.maxWidth = maxWidth;
  }
  return cache.size;
}

float Text::preferredWidth() const { return MeasureCached(0.0f, line_).x; }

// Wraps at the rect's present width, so the width must be settled before the height is asked for.
// Its own cache keeps it from evicting the one-line measurement.
float Text::preferredHeight() const {
  RectTransform* rt = rectTransform();
  float w = rt ? rt->rect().width : 0.0f;
  return MeasureCached(w > 1.0f ? w : 0.0f, wrapped_).y;
}

}  // namespace engine
