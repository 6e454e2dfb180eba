#pragma once
// A stand-in player for screenshots and tools: `--force-result clear|failed` dismisses the title
// as soon as it shows and ends the attempt with that result as soon as play begins.

#include <string>

#include "engine/core/runtime.h"

namespace app {

class ResultDirector {
 public:
  enum class Result { None, Clear, Failed };
  explicit ResultDirector(Result r) : result_(r) {}
  static bool Parse(const std::string& text, Result& out);

  // Called before each frame.
  void Step(engine::Runtime& rt);

 private:
  Result result_;
  bool titleDismissed_ = false;
  bool ended_ = false;
};

}  // namespace app
