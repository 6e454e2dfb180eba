#pragma once
// Animation clips: keyed bone rotations, positions and scales over time.
//
// Every value is an offset from the bone's bind pose (its placement when the animator first
// bound it), so one clip drives rigs of different proportions alike:
//   local rotation = bind rotation x Euler(key)      (degrees, applied z, then x, then y)
//   local position = bind position + key
//   local scale    = bind scale * key                (component-wise)
//
// Keys are interpolated smoothly (a Catmull-Rom spline through the keys) or linearly. A clip that
// does not loop holds its first and last keys beyond them. In a looping clip each track repeats
// with the clip's length as its period: after the last key it runs back to the first key one
// period later, unless it ends with a key at the clip's length, which then closes the loop with
// its own value; the difference between that last key and the first one carries into the next
// cycle (a spin from 0 to 360 degrees keeps spinning, a root from 0 to 1 keeps walking).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace engine {

struct VectorKey {
  float time = 0.0f;
  Vector3 value{0.0f};
};

enum class KeyInterpolation { Smooth, Linear };

struct BoneTrack {
  std::string bone;                 // the name of the bone's transform under the animator
  std::vector<VectorKey> rotation;  // Euler degrees, offsets from the bind rotation
  std::vector<VectorKey> position;  // offsets from the bind position
  std::vector<VectorKey> scale;     // factors of the bind scale
  KeyInterpolation interpolation = KeyInterpolation::Smooth;

  // Builders; keys must be added in time order.
  BoneTrack& Rot(float time, const Vector3& degrees);
  BoneTrack& Pos(float time, const Vector3& offset);
  BoneTrack& Scale(float time, const Vector3& factor);

  // The rotation last worked out from a sample of `rotation`, with the sample it came from (to
  // the bit): a pose held, a track of one key, or the same clip on many characters at the same
  // moment asks for the same one frame after frame. Being what math::Euler gives for it, it stays
  // right when the track is copied or its keys change.
  struct RotationMemo {
    bool known = false;
    Vector3 euler{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  mutable RotationMemo lastRotation;

  // What the track's channels read at one time of one moment of play (see
  // AnimationClip::PoseTrack): the Euler rotation, the position offset and the scale factor. A
  // copy of the track starts without it, since its keys may be changed.
  struct MomentSample {
    uint64_t moment = 0;  // 0: none
    float time = 0.0f;
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 position{0.0f};
    Vector3 scale{1.0f};
    MomentSample() = default;
    MomentSample(const MomentSample&) noexcept {}
    MomentSample& operator=(const MomentSample&) noexcept {
      moment = 0;
      return *this;
    }
  };
  mutable MomentSample lastSample;
};

// One bone's placement, local to its parent.
struct BonePose {
  Vector3 position{0.0f};
  Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 scale{1.0f};
};

class AnimationClip {
 public:
  std::string name;
  float length = 1.0f;  // seconds; a clip is never shorter than kMinLength
  bool loop = false;
  std::vector<BoneTrack> tracks;

  static constexpr float kMinLength = 1.0f / 1000.0f;

  AnimationClip() = default;
  AnimationClip(std::string name, float length, bool loop);

  // The track of `bone`, added when the clip has none yet.
  BoneTrack& Track(std::string_view bone);
  const BoneTrack* FindTrack(std::string_view bone) const;

  float safeLength() const { return length > kMinLength ? length : kMinLength; }

  // A channel's value at `time` seconds of play (any time: looping clips repeat, the others hold
  // their ends). An empty channel reads `fallback`.
  Vector3 SampleChannel(const std::vector<VectorKey>& keys, KeyInterpolation mode, float time,
                        const Vector3& fallback) const;

  // `bind` with the track's offsets at `time` applied.
  BonePose SampleTrack(const BoneTrack& track, float time, const BonePose& bind) const;
  // The same for every track at once, for one moment of play: track i poses bone `bones[i]`
  // (none where it is negative) of `bind` into the same place of `pose`, and a bone no track
  // poses is left as it is. Within a moment the clip's keys stay as they are, so what a track
  // read at a time, to the bit, is what it reads there again (several characters playing one
  // clip from the same start). `moment` is never 0.
  void PoseTracks(const std::vector<int>& bones, float time, const std::vector<BonePose>& bind,
                  std::vector<BonePose>& pose, uint64_t moment) const;
  // A new moment of play, after every one before: keys may have changed since those.
  static uint64_t NewMoment();

  // The same clip with left and right swapped: tracks of bones whose names end in "L" and "R"
  // trade places, and rotations and positions are reflected across the body's middle (x).
  AnimationClip Mirrored(std::string newName) const;

 private:
  void PoseTrack(const BoneTrack& track, float time, const BonePose& bind, BonePose& pose,
                 uint64_t moment) const;
};

}  // namespace engine
