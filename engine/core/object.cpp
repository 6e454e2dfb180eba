#include "engine/core/object.h"

namespace engine {

namespace {

// Slots whose objects have died, to be handed out again under a new generation.
std::vector<uint32_t>& FreeSlots() {
  static auto* slots = new std::vector<uint32_t>();
  return *slots;
}

}  // namespace

Object::Object(std::string name) : name_(std::move(name)) {
  std::vector<uint32_t>& generations = detail::LifeGenerations();
  std::vector<uint32_t>& free = FreeSlots();
  if (free.empty()) {
    life_.index = static_cast<uint32_t>(generations.size());
    generations.push_back(1);
  } else {
    life_.index = free.back();
    free.pop_back();
  }
  life_.generation = generations[life_.index];
}

Object::~Object() { MarkDead(); }

void Object::MarkDead() {
  if (!alive_) return;
  alive_ = false;
  uint32_t& generation = detail::LifeGenerations()[life_.index];
  // Generation 0 means "never alive": skip it when the count wraps.
  if (++generation == 0) generation = 1;
  FreeSlots().push_back(life_.index);
}

}  // namespace engine
