// What a canvas hands the renderer: its images and texts as screen quads, in drawing order.

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace engine {

namespace {

HorizontalAlign HorizontalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft:
      return HorizontalAlign::Left;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
      return HorizontalAlign::Right;
    default:
      return HorizontalAlign::Center;
  }
}

VerticalAlign VerticalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
    case TextAnchor::UpperRight:
      return VerticalAlign::Top;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight:
      return VerticalAlign::Bottom;
    default:
      return VerticalAlign::Middle;
  }
}

// Takes the rectangle by value, since preserving the aspect shrinks it. Without a sprite texture
// the quad goes out with a null texture and the full 0 to 1 range.
void AddImage(const Image& img, Rect r, const Color& color, ScreenDrawList& out) {
  static const std::shared_ptr<Texture2D> kPlain;
  Vector2 uv0(0.0f), uv1(1.0f);
  const std::shared_ptr<Texture2D>* tex = &kPlain;
  if (img.sprite && img.sprite->texture) {
    const Sprite& sp = *img.sprite;
    float tw = float(sp.texture->width()), th = float(sp.texture->height());
    // Texels to texture fractions: a sprite at x 64, 32 wide, in a 256 texel texture spans 0.25 to
    // 0.375.
    uv0 = {sp.rect.x / tw, sp.rect.y / th};
    uv1 = {sp.rect.xMax() / tw, sp.rect.yMax() / th};
    tex = &sp.texture;
    if (img.preserveAspect && sp.rect.width > 0 && sp.rect.height > 0 && r.height > 0) {
      float aspect = sp.rect.width / sp.rect.height;
      // A box wider than the sprite keeps its height and is centred across; otherwise it keeps its
      // width and is centred down. A square sprite in a 200x100 box becomes 100x100, moved in by
      // 50.
      if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
      } else {
        float h = r.width / aspect;
        r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
      }
    }
  }
  out.Add(r, uv0, uv1, *tex, color);
}

void AddText(const Text& text, const RectTransform& rt, const Rect& r, const Color& color,
             float groupAlpha, ScreenDrawList& out) {
  if (text.text.empty()) return;
  // Font size and outline width are in canvas units, so both are scaled to pixels here; fabs keeps
  // a mirrored label's size positive.
  float scale = std::fabs(rt.lossyScale().y);
  float px = text.fontSize * scale;
  if (px < 1.0f) return;
  TextLayoutOptions o;
  o.horizontal = HorizontalOf(text.alignment);
  o.vertical = VerticalOf(text.alignment);
  // 0 means no wrapping, used when the box is too narrow to wrap into.
  o.maxWidth = r.width > 1.0f ? r.width : 0.0f;
  Font& font = Font::Default();
  TextLayout layout = font.Layout(text.text, px, r, o);
  // Each quad's page number indexes the atlas of this same px, so Layout and Atlas must be given
  // one size.
  const auto& pages = font.Atlas(px).pages();
  auto emit = [&](const Vector2& offset, const Color& col) {
    for (const GlyphQuad& q : layout.quads) {
      Rect qr{q.rect.x + offset.x, q.rect.y + offset.y, q.rect.width, q.rect.height};
      out.Add(qr, {q.uv.x, q.uv.y}, {q.uv.xMax(), q.uv.yMax()}, pages[q.page], col);
    }
  };
  if (text.outlineColor.a > 0.0f && text.outlineWidth > 0.0f) {
    Color oc = text.outlineColor;
    // `color` arrives with the group alpha already in it; the outline has its own colour and needs
    // it applied here.
    oc.a *= groupAlpha;
    float d = text.outlineWidth * scale;
    // The outline is the whole text repeated at small offsets. It goes out before the text itself,
    // which then covers its middle.
    for (const Vector2& dir : kOutlineDirections) emit(dir * d, oc);
  }
  emit({0.0f, 0.0f}, color);
}

// `clip`: the screen rectangle the node is clipped to, or nullptr for none.
void CollectNode(Transform& t, const Rect* clip, ScreenDrawList& out) {
  GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  Rect narrowed;
  // `narrowed` lives in this call's frame and `clip` may point at it. That holds for the children,
  // since their recursion ends before this call returns.
  clip = ClipUnder(go, clip, narrowed);
  // Nothing under a view scrolled or squeezed out of sight shows (a narrowing never widens, so
  // one empty on the way leaves the last one empty too).
  if (clip == &narrowed && (narrowed.width <= 0.0f || narrowed.height <= 0.0f)) return;
  // Set again for each node, because the list may still carry the clip of a sibling's subtree
  // visited just before.
  if (clip) {
    out.ClipTo(*clip);
  } else {
    out.Unclip();
  }
  float groupAlpha = -1.0f;  // computed on first need
  for (const auto& comp : go.components()) {
    auto* g = dynamic_cast<Graphic*>(comp.get());
    if (!g || !g->enabled() || g->destroyRequested()) continue;
    RectTransform* rt = g->rectTransform();
    if (!rt) continue;
    // Depends only on the object, so one climb through the groups serves all its graphics.
    if (groupAlpha < 0.0f) groupAlpha = EffectiveGroupAlpha(go);
    Color color = g->drawColor();  // with the pressed or disabled tint of its control
    color.a *= groupAlpha;
    // Skips the whole graphic, so a text with an all but transparent colour loses its outline as
    // well.
    if (color.a <= 0.002f) continue;
    Rect r = rt->screenRect();
    if (auto* img = dynamic_cast<Image*>(g)) {
      AddImage(*img, r, color, out);
    } else if (auto* text = dynamic_cast<Text*>(g)) {
      AddText(*text, *rt, r, color, groupAlpha, out);
    }
  }
  for (Transform* child : t.children()) CollectNode(*child, clip, out);
}

}  // namespace

void Canvas::CollectScreenQuads(ScreenDrawList& out) {
  if (!isActiveAndEnabled()) return;
  // The rects read below depend on the root's fit, so it is brought up to date first.
  Refresh();
  CollectNode(transform(), nullptr, out);
  // Leaves no clip from the last node on the list for whatever is added next.
  out.Unclip();
}

}  // namespace engine
