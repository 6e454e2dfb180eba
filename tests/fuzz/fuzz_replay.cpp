// A replay as the game reads it, from any bytes: taken whole, and then asked for its frames'
// lengths, or refused.

#include "app/replay.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Refused([&] {
    app::Replay r = app::Replay::Parse(fuzz::Text(data, size), "fuzz.jsonl");
    for (int frame = 0; frame < 8; ++frame) r.FrameLength(frame, 1.0 / 60.0);
  });
  return 0;
}
