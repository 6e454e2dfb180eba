#pragma once
// Which objects take part in layout, kept as components come and go, so a layout pass looks
// things up instead of inspecting every component of every rectangle each frame.
//
// The toolkit's own layout parts (images, texts, layout elements, groups and fitters) register
// themselves. Another component that implements ILayoutElement calls RegisterLayoutElement in
// its OnAttach and UnregisterLayoutElement in its OnDetach.

#include <unordered_map>
#include <vector>

#include "engine/core/runtime.h"

namespace engine {

class Behaviour;
class ContentSizeFitter;
class GameObject;
class ILayoutElement;
class LayoutElement;
class LayoutGroup;

class LayoutIndex : public Subsystem {
 public:
  struct Element {
    ILayoutElement* element;
    Behaviour* owner;
  };
  struct Entry {
    std::vector<Element> elements;
    LayoutGroup* group = nullptr;
    ContentSizeFitter* fitter = nullptr;
    LayoutElement* layoutElement = nullptr;
  };

  // The current runtime's index, or nullptr when nothing has registered yet.
  static LayoutIndex* Find();
  static LayoutIndex& Get();

  const Entry* Lookup(const GameObject& go) const;
  // Groups and fitters alive: with none, a layout pass has nothing to do.
  int drivers() const { return drivers_; }

  void Add(Behaviour& owner, ILayoutElement& e);
  void Remove(Behaviour& owner, ILayoutElement& e);
  void SetGroup(GameObject& go, LayoutGroup* g);
  void SetFitter(GameObject& go, ContentSizeFitter* f);
  void SetLayoutElement(GameObject& go, LayoutElement* e);

 private:
  void Prune(const GameObject& go);
  std::unordered_map<const GameObject*, Entry> entries_;
  int drivers_ = 0;
};

void RegisterLayoutElement(Behaviour& owner, ILayoutElement& e);
void UnregisterLayoutElement(Behaviour& owner, ILayoutElement& e);

}  // namespace engine
