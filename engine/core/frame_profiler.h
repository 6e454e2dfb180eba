#pragma once
// Where a frame's time goes, phase by phase. A runtime given a profiler (Runtime::SetProfiler)
// marks the end of each phase of Frame(); one without costs a test of a null pointer per phase.
// Drawing happens after Frame(), in the platform driver: whoever draws may time it into the same
// profiler (Begin/End around the drawing).
//
// A profiler adds up steady-clock time per phase over the frames it has seen, and keeps the
// longest single frame; it allocates nothing.

#include <chrono>
#include <cstdint>

namespace engine {

enum class FramePhase : int {
  kInput = 0,   // the input snapshot and the input-phase systems
  kPhysics,     // first-frame steps, then the physics steps with trigger detection
  kUpdate,      // first-frame steps, the per-frame steps and the timed routines
  kAnimation,   // the animate-phase systems (animators)
  kLate,        // the late steps
  kParticles,   // the late-phase systems (particles)
  kEndOfFrame,  // deferred destruction, a scene load, the end-of-frame systems
  kDrawing,     // drawing submission, when the driver times it
  kCount,
};

const char* FramePhaseName(FramePhase phase);

class FrameProfiler {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kPhases = static_cast<int>(FramePhase::kCount);

  // The runtime calls these: a frame begins, then each phase ends in order.
  void FrameBegan() {
    mark_ = Clock::now();
    frameStart_ = mark_;
  }
  void PhaseEnded(FramePhase phase) {
    const Clock::time_point now = Clock::now();
    Add(phase, now - mark_);
    mark_ = now;
  }
  void FrameEnded() {
    const double s = std::chrono::duration<double>(mark_ - frameStart_).count();
    if (s > longestFrame_) longestFrame_ = s;
    ++frames_;
  }

  // For a phase timed outside Frame() (drawing).
  void Begin() { mark_ = Clock::now(); }
  void End(FramePhase phase) { PhaseEnded(phase); }

  // Seconds spent in `phase` over every frame seen, and how many times it was timed.
  double seconds(FramePhase phase) const { return seconds_[Index(phase)]; }
  int64_t samples(FramePhase phase) const { return samples_[Index(phase)]; }
  // Mean seconds per timing of `phase`; 0 before the first.
  double mean(FramePhase phase) const {
    const int64_t n = samples(phase);
    return n ? seconds(phase) / static_cast<double>(n) : 0.0;
  }
  int64_t frames() const { return frames_; }
  // The longest Frame() seen, from its start to its last phase.
  double longestFrame() const { return longestFrame_; }
  void Reset() { *this = FrameProfiler(); }

 private:
  static int Index(FramePhase phase) { return static_cast<int>(phase); }
  void Add(FramePhase phase, Clock::duration d) {
    seconds_[Index(phase)] += std::chrono::duration<double>(d).count();
    ++samples_[Index(phase)];
  }

  Clock::time_point mark_{};
  Clock::time_point frameStart_{};
  double seconds_[kPhases] = {};
  int64_t samples_[kPhases] = {};
  int64_t frames_ = 0;
  double longestFrame_ = 0.0;
};

}  // namespace engine
