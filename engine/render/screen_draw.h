#pragma once
// What the screen-space layer (the UI toolkit's canvases) hands the renderer to draw: a plain
// list of textured, coloured rectangles in screen pixels, each with the rectangle it is clipped
// to. The renderer knows nothing of canvases or controls; the toolkit knows nothing of GL.
//
// Each frame the renderer asks every registered ScreenDrawSource, lowest screenOrder() first
// (equal orders in the order they registered), to append its quads to one list, then draws the
// list in order: later quads cover earlier ones.

#include <memory>
#include <vector>

#include "engine/input/input.h"
#include "engine/math/math.h"
#include "engine/render/model.h"

namespace engine {

struct ScreenQuad {
  Rect rect;  // screen pixels, y up
  Vector2 uvMin{0.0f};
  Vector2 uvMax{1.0f};
  std::shared_ptr<Texture2D> texture;  // none: a plain rectangle of the colour
  Color color = Color::White();
  int clip = -1;  // index into ScreenDrawList::clips(); -1 draws on the whole screen
};

class ScreenDrawList {
 public:
  // Empties the list; the storage is kept for the next frame.
  void Clear() {
    quads_.clear();
    clips_.clear();
    clip_ = -1;
  }
  // Quads added from now on are clipped to `r` (screen pixels); Unclip() goes back to none.
  // Clips do not nest here: a source that nests them passes the intersection.
  void ClipTo(const Rect& r) {
    if (clip_ >= 0 && clips_[size_t(clip_)] == r) return;
    clips_.push_back(r);
    clip_ = int(clips_.size()) - 1;
  }
  void Unclip() { clip_ = -1; }

  void Add(const Rect& rect, const Vector2& uvMin, const Vector2& uvMax,
           const std::shared_ptr<Texture2D>& texture, const Color& color) {
    quads_.push_back({rect, uvMin, uvMax, texture, color, clip_});
  }

  const std::vector<ScreenQuad>& quads() const { return quads_; }
  const std::vector<Rect>& clips() const { return clips_; }

 private:
  std::vector<ScreenQuad> quads_;
  std::vector<Rect> clips_;
  int clip_ = -1;
};

// Something drawn over the scene in screen space (a canvas). Sources add themselves to the
// render registry's `screenSources` while they exist.
class ScreenDrawSource {
 public:
  virtual ~ScreenDrawSource() = default;
  // Higher draws later, on top.
  virtual int screenOrder() const = 0;
  // Appends this frame's quads (nothing when hidden).
  virtual void CollectScreenQuads(ScreenDrawList& out) = 0;

 private:
  friend class RenderRegistry;
  size_t registrySlot_ = SIZE_MAX;  // where it stands in the registry's list
};

}  // namespace engine
