#include "engine/core/object.h"

namespace engine {

Object::Object(std::string name) : name_(std::move(name)), life_(std::make_shared<Life>()) {}

Object::~Object() { life_->alive = false; }

}  // namespace engine
