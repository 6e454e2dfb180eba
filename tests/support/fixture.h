#pragma once
// A fresh runtime per test, stepped at exactly 1/60 s like the headless driver.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/runtime.h"

namespace testsupport {

constexpr double kFrame = 1.0 / 60.0;

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { rt = std::make_unique<engine::Runtime>(); }
  void TearDown() override { rt.reset(); }
  void Frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) rt->Frame(dt);
  }
  // Creation steps run when the build ends, as for a scene.
  template <typename F>
  void Build(F&& f) {
    rt->Build(std::forward<F>(f));
  }
  std::unique_ptr<engine::Runtime> rt;
};

}  // namespace testsupport
