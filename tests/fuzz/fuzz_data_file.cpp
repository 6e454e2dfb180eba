// One of the game's data files (FUZZ_DATA_FILE: course.json or tuning.json) as the game reads it,
// from any bytes, with the other data files built in: read and checked together with them, or
// refused.

#include "content/data.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Refused([&] {
    content::DataFiles files;
    files.Replace(FUZZ_DATA_FILE, fuzz::Text(data, size), FUZZ_DATA_FILE);
    content::ReadGameData(files);
  });
  return 0;
}
