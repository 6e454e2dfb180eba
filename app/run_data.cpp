#include "app/run_data.h"

#include <cinttypes>
#include <cstdio>

#include "engine/core/data.h"

namespace app {

namespace {

// FNV-1a, 64 bits: tells two files' bytes apart (it is no seal against tampering).
uint64_t Fnv1a(std::string_view bytes, uint64_t h = 0xcbf29ce484222325ULL) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

std::string Hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

}  // namespace

bool LoadRunData(const Options& o, RunData& out, std::string& error) {
  try {
    out.files = content::DataFiles(o.dataFiles);
    uint64_t all = 0xcbf29ce484222325ULL;
    out.ids.clear();
    for (const std::string& name : out.files.Names()) {
      const std::string& text = out.files.Text(name);
      out.ids.push_back({name, out.files.Label(name), "fnv1a64:" + Hex(Fnv1a(text))});
      all = Fnv1a(text, Fnv1a(name, all));
    }
    out.hash = Hex(all);
    content::DataFiles played = out.files;
    if (!o.labWorker.empty() && o.labWorker != out.hash) {
      error = "the data files are not those the run began with (were they changed meanwhile?)";
      return false;
    }
#ifndef __EMSCRIPTEN__
    // The browser build plays no attempts, so no sweeps either.
    if (!out.sweep.Check(o.sweeps, o.dataFiles, out.files, error)) return false;
    // A worker plays its one value; the first process checks every value and builds the
    // course's picture from the data as it is.
    if (!o.labWorker.empty() && !out.sweep.empty()) played = out.sweep.Apply(out.files, 0);
#endif
    content::SetData(content::ReadGameData(played));
  } catch (const engine::DataError& e) {
    error = std::string("bad data file: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace app
