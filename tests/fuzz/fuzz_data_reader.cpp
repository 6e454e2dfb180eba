// The data reader on any bytes: parsing, then every kind of read on every value it holds, and
// the check for members nobody asked for.

#include "tests/fuzz/fuzz_support.h"

namespace {

using engine::DataReader;

// Reads `r` as each kind of value; each read either gives a value or refuses.
void ReadAll(const DataReader& r, int depth) {
  fuzz::Refused([&] { r.Int(); });
  fuzz::Refused([&] { r.Float(); });
  fuzz::Refused([&] { r.Bool(); });
  fuzz::Refused([&] { r.String(); });
  fuzz::Refused([&] { r.ColorValue(); });
  fuzz::Refused([&] { r.Vec3(); });
  fuzz::Refused([&] { r.Vec2(); });
  fuzz::Refused([&] { r.IntList(); });
  fuzz::Refused([&] { r.IntIn(-5, 5); });
  fuzz::Refused([&] { r.FloatIn(0.0f, 1.0f); });
  fuzz::Refused([&] {
    engine::AnimationCurve c = r.Curve();
    c.Evaluate(0.5f);
    c.Evaluate(1e30f);
  });
  if (depth > 8) return;
  if (r.json().is_object()) {
    fuzz::Refused([&] {
      for (const std::string& key : r.Keys()) ReadAll(r[key], depth + 1);
    });
    fuzz::Refused([&] { r.Section("a"); });
    fuzz::Refused([&] { r.Get("level", 1); });
    fuzz::Refused([&] { r.Get("name", "x"); });
  } else if (r.json().is_array()) {
    fuzz::Refused([&] {
      for (size_t i = 0; i < r.size() && i < 64; ++i) ReadAll(r[i], depth + 1);
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Refused([&] {
    DataReader r = DataReader::Parse(fuzz::Text(data, size), "fuzz.json");
    ReadAll(r, 0);
    r.RejectUnknownKeys();
  });
  return 0;
}
