/*
 * Changes a behaviour's enabled and resting flags, then tells the current Runtime, which also
 * holds the coroutines.
 */
#include "engine/core/component.h"

#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/type_name.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

// The dynamic type: a derived object gives its own class, not Component.
std::string Component::TypeName() const { return ReadableTypeName(typeid(*this).name()); }

void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  Runtime::Current().EnabledChanged(*this);
}

void Behaviour::Rest(uint32_t step) {
  // A step already resting, or not overridden by the class, is ignored.
  if ((resting_ & step) || !(hooks() & step)) return;
  resting_ |= step;
  Runtime::Current().Rested(*this);
}

void Behaviour::Wake() {
  if (!resting_) return;
  // Wakes both steps at once: with update (1) and late update (2) resting, 3 becomes 0.
  resting_ = 0;
  Runtime::Current().MayRun(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

Coroutine Behaviour::StartCoroutine(Routine routine) {
  return Runtime::Current().StartRoutine(*this, std::move(routine));
}

void Behaviour::StopCoroutine(Coroutine& routine) { routine.Stop(); }

void Behaviour::StopAllCoroutines() {
  // Behaviours keep no list of their own, so all routines are searched by owner.
  for (auto& r : Runtime::Current().routines_) {
    if (r->owner == this) r->Destroy();
  }
}

}  // namespace engine
