#pragma once
// The course's dressing: tiled surfaces, the characters' bigger fists, and two toys on the
// course's low walls that act while the key P is held (a desktop keyboard; never on a phone):
// a beach ball that rolls along the left wall and a row of cones on the right wall that tip
// over once they are set free.

#include "content/data.h"
#include "content/models/humanoid.h"
#include "engine/engine.h"
#include "engine/physics/rigidbody.h"

namespace content {

// Repeats the renderer's texture `tileSize` times per world unit of the object's size (its
// scale: the mesh is a unit one).
void TileSurface(engine::MeshRenderer& renderer, float tileSize);

// The model's hands grow by `factor` (the animator poses the bones, so the hands' meshes are
// what is scaled).
void AddBigFists(const HumanoidModel& model, float factor);

// The ball and the cones on the walls at the start of the course.
void BuildWallToys(const CourseData::Ground& ground, float railWidth, float railHeight);

// A cone set free (no rotation held any more) tips over outward, away from the course.
class TipOverWhenFreed : public engine::Behaviour {
 public:
  engine::Ref<engine::Rigidbody> body;
  float side = 1.0f;  // +1 tips toward +x, -1 toward -x
  float duration = 0.45f;

  void Update() override;

 private:
  float t_ = -1.0f;  // progress of the fall; below 0 while standing
  engine::Quaternion upright_;
};

// Turns `visual` as a ball of `radius` rolling over the ground as far as its object travels.
class RollWithTravel : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> visual;
  float radius = 0.5f;

  void Start() override;
  void LateUpdate() override;

 private:
  engine::Vector3 last_{0.0f};
};

}  // namespace content
