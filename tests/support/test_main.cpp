#include <gtest/gtest.h>

#include "engine/core/log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Log lines are asserted through LogCapture; keep the console quiet.
  engine::Log::SetConsole(false);
  return RUN_ALL_TESTS();
}
