#pragma once
// What the canvas draws: images (a sprite or a plain rectangle of a colour) and text labels.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/render/model.h"
#include "engine/ui/layout_element.h"

namespace engine {

class RectTransform;

class Graphic : public Behaviour {
 public:
  Color color = Color::White();
  // The state tint of the control that uses this graphic (pressed, disabled), multiplied with
  // `color` when drawn; the design colour stays as set.
  Color tint = Color::White();
  bool raycastTarget = true;
  RectTransform* rectTransform() const;
  // The colour to draw, before canvas-group alpha.
  Color drawColor() const { return color * tint; }
};

class Image : public Graphic, public ILayoutElement {
 public:
  std::shared_ptr<Sprite> sprite;  // none draws a plain rectangle of the colour
  bool preserveAspect = false;

  // A sprite's own size in texels.
  float preferredWidth() const override;
  float preferredHeight() const override;

 protected:
  void OnAttach() override;
  void OnDetach() override;
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public Graphic, public ILayoutElement {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  float fontSize = 48.0f;  // canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  Color outlineColor = Color::Clear();  // drawn around the glyphs when its alpha is above 0
  float outlineWidth = 0.0f;

  // The text's measured size in the built-in font: one line's width, the wrapped height.
  float preferredWidth() const override;
  float preferredHeight() const override;

 protected:
  void OnAttach() override;
  void OnDetach() override;

 private:
  struct Measured {
    std::string text;
    float fontSize = -1.0f;
    float maxWidth = -1.0f;
    Vector2 size{0.0f};
  };
  Vector2 MeasureCached(float maxWidth, Measured& cache) const;
  mutable Measured line_;
  mutable Measured wrapped_;
};

}  // namespace engine
