// The course's bounds: after the character has moved in a physics step its root is held inside
// the course's width and in front of its start, wherever the walk took it; along the course and
// in height it goes where it walks.

#include <gtest/gtest.h>

#include "content/stage/course_bounds.h"
#include "content/stage/course_scene.h"
#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "support/fixture.h"

namespace {

using engine::Vector3;

// Walks the body by a fixed step in every physics step, as the character does, with the
// character's execution order (before the bounds).
struct Walker : engine::Behaviour {
  engine::Ref<engine::Rigidbody> body;
  Vector3 step{0.0f};
  int steps = 0;
  void FixedUpdate() override {
    ++steps;
    if (engine::Rigidbody* rb = body.get()) rb->SetPosition(rb->position() + step);
  }
};

class CourseBoundsTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    content::SetCourseExecutionOrders(*rt);
    Build([&] {
      engine::GameObject& go = engine::GameObject::Create("Player");
      body = &go.AddComponent<engine::Rigidbody>();
      walker = &go.AddComponent<Walker>();
      walker->body = body;
      bounds = &go.AddComponent<content::CourseBounds>();
      bounds->body = body;
      bounds->minX = -3.65f;
      bounds->maxX = 3.65f;
      bounds->minZ = -9.0f;
    });
  }
  engine::Rigidbody* body = nullptr;
  Walker* walker = nullptr;
  content::CourseBounds* bounds = nullptr;
};

TEST_F(CourseBoundsTest, TheWalkStopsAtTheCoursesSidesAndItsStartNowhereElse) {
  struct Case {
    const char* what;
    Vector3 start, step, end;
  } cases[] = {
      {"to the right", {3.0f, 0, 5}, {0.5f, 0, 0}, {3.65f, 0, 5}},
      {"to the left", {-3.0f, 0, 5}, {-0.5f, 0, 0}, {-3.65f, 0, 5}},
      {"back past the start", {1.0f, 0, -8}, {0, 0, -0.5f}, {1.0f, 0, -9}},
      {"into a corner", {3.5f, 0, -8.5f}, {0.5f, 0, -0.5f}, {3.65f, 0, -9}},
      {"up the course, past any end", {0, 0, 150}, {0, 0, 10}, {0, 0, 150 + 10 * 25}},
      {"inside: untouched, its height too", {0, 0.25f, 5}, {0.1f, 0, 0.1f}, {2.5f, 0.25f, 7.5f}},
  };
  for (const Case& c : cases) {
    body->SetPosition(c.start);
    walker->step = c.step;
    walker->steps = 0;
    while (walker->steps < 25) Frames(1);  // 25 physics steps of walking
    walker->step = Vector3(0.0f);
    EXPECT_NEAR(glm::length(body->position() - c.end), 0.0f, 1e-3f)
        << c.what << ": at " << body->position().x << ", " << body->position().y << ", "
        << body->position().z;
  }
}

TEST_F(CourseBoundsTest, BoundsWithoutABodyHoldNothingAndDoNotFail) {
  engine::LogCapture log;
  bounds->body = nullptr;
  body->SetPosition({20, 0, -30});
  Frames(5);
  EXPECT_EQ(body->position(), Vector3(20, 0, -30));
  EXPECT_FALSE(log.Contains("Exception"));
}

}  // namespace
