#pragma once
// No window, no GL, no sound device: frames of exactly 1/60 s, as fast as the machine allows,
// on a 1080 x 1920 portrait screen at 420 pixels per inch.

#include "engine/platform/platform.h"

namespace engine {

class HeadlessPlatform : public Platform {
 public:
  static constexpr int kWidth = 1080;
  static constexpr int kHeight = 1920;
  static constexpr float kDpi = 420.0f;
  static constexpr double kFrameTime = 1.0 / 60.0;

  int Run(Runtime& rt, const RunOptions& options) override;
  // Sets the runtime's screen to the headless one.
  static void SetUpScreen(Runtime& rt);
};

}  // namespace engine
