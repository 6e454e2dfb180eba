#pragma once
// Which objects take part in layout, kept as components come and go, so a layout pass looks
// things up instead of inspecting every component of every rectangle each frame.
//
// The toolkit's own layout parts (images, texts, layout elements, groups and fitters) register
// themselves. Another component that implements ILayoutElement calls RegisterLayoutElement in
// its OnAttach and UnregisterLayoutElement in its OnDetach.

#include <cstdint>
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
class Transform;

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

  LayoutIndex();
  ~LayoutIndex() override;
  LayoutIndex(const LayoutIndex&) = delete;
  LayoutIndex& operator=(const LayoutIndex&) = delete;

  // The current runtime's index, or nullptr when nothing has registered yet (asked for every
  // object a layout pass looks at: the index is where the one runtime's is).
  static LayoutIndex* Find() { return instance_; }
  static LayoutIndex& Get();

  const Entry* Lookup(const GameObject& go) const;
  // Groups and fitters alive: with none, a layout pass has nothing to do.
  int drivers() const { return drivers_; }
  // Moves whenever a group or a fitter joins or leaves any index.
  static uint64_t version() { return version_; }
  // Whether a group or a fitter is shown under `root` (a pass over it has something to do).
  bool DrivesUnder(const Transform& root) const;

  void Add(Behaviour& owner, ILayoutElement& e);
  void Remove(Behaviour& owner, ILayoutElement& e);
  void SetGroup(GameObject& go, LayoutGroup* g);
  void SetFitter(GameObject& go, ContentSizeFitter* f);
  void SetLayoutElement(GameObject& go, LayoutElement* e);

 private:
  void Prune(const GameObject& go);
  void CountDriver(const GameObject& go, int change);
  static inline LayoutIndex* instance_ = nullptr;
  static inline uint64_t version_ = 0;
  std::unordered_map<const GameObject*, Entry> entries_;
  int drivers_ = 0;
  // The objects that carry a group or a fitter, and how many each.
  std::vector<std::pair<const GameObject*, int>> driverObjects_;
};

void RegisterLayoutElement(Behaviour& owner, ILayoutElement& e);
void UnregisterLayoutElement(Behaviour& owner, ILayoutElement& e);

}  // namespace engine
