/*
 * Gives frame phases their text names by table lookup.
 */
#include "engine/core/frame_profiler.h"

namespace engine {

const char* FramePhaseName(FramePhase phase) {
  // Keep in FramePhase order: the enum value is the index.
  static const char* const kNames[FrameProfiler::kPhases] = {
      "input", "physics", "updates", "animation", "late", "particles", "end_of_frame", "drawing"};
  const int i = static_cast<int>(phase);
  // kCount, being 8, gives "?".
  return i >= 0 && i < FrameProfiler::kPhases ? kNames[i] : "?";
}

}  // namespace engine
