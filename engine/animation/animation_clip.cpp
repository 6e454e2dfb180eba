#include "engine/animation/animation_clip.h"

#include <cmath>
#include <cstring>

namespace engine {

BoneTrack& BoneTrack::Rot(float time, const Vector3& degrees) {
  rotation.push_back({time, degrees});
  return *this;
}

BoneTrack& BoneTrack::Pos(float time, const Vector3& offset) {
  position.push_back({time, offset});
  return *this;
}

BoneTrack& BoneTrack::Scale(float time, const Vector3& factor) {
  scale.push_back({time, factor});
  return *this;
}

AnimationClip::AnimationClip(std::string n, float len, bool lp)
    : name(std::move(n)), length(len), loop(lp) {}

BoneTrack& AnimationClip::Track(std::string_view bone) {
  for (BoneTrack& t : tracks) {
    if (t.bone == bone) return t;
  }
  tracks.push_back({});
  tracks.back().bone = std::string(bone);
  return tracks.back();
}

const BoneTrack* AnimationClip::FindTrack(std::string_view bone) const {
  for (const BoneTrack& t : tracks) {
    if (t.bone == bone) return &t;
  }
  return nullptr;
}

namespace {

// A key as four lanes: its time, then its value's x, y and z. Each operation on lanes is the
// operation on each of them, the very one the key's fields would see one by one, so the value
// lanes come out exactly as the values did; the time lane only rides along.
typedef float Lanes __attribute__((vector_size(16)));
static_assert(sizeof(VectorKey) == sizeof(Lanes));

inline Lanes LanesOf(const VectorKey& k) {
  Lanes v;
  std::memcpy(&v, &k, sizeof v);
  return v;
}
inline Vector3 ValueOf(Lanes v) { return {v[1], v[2], v[3]}; }

inline Vector3 Hermite(Lanes k0, Lanes k1, Lanes k2, Lanes k3, float time, KeyInterpolation mode) {
  float h = k2[0] - k1[0];
  if (h <= 1e-6f) return ValueOf(k2);
  float s = (time - k1[0]) / h;
  s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
  if (mode == KeyInterpolation::Linear) return ValueOf(k1 + (k2 - k1) * s);
  // Catmull-Rom tangents (value per second) from the neighbours.
  float d1 = k2[0] - k0[0], d2 = k3[0] - k1[0];
  Lanes m1 = d1 > 1e-6f ? (k2 - k0) / d1 : Lanes{};
  Lanes m2 = d2 > 1e-6f ? (k3 - k1) / d2 : Lanes{};
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return ValueOf(k1 * h00 + m1 * (h10 * h) + k2 * h01 + m2 * (h11 * h));
}

}  // namespace

Vector3 AnimationClip::SampleChannel(const std::vector<VectorKey>& keys, KeyInterpolation mode,
                                     float time, const Vector3& fallback) const {
  const size_t n = keys.size();
  if (n == 0) return fallback;
  if (n == 1) return keys[0].value;
  const float len = safeLength();

  if (!loop) {
    const VectorKey* const k = keys.data();
    if (time <= k[0].time) return k[0].value;
    if (time >= k[n - 1].time) return k[n - 1].value;
    // The first key after `time` from the second on, whatever their order: the last key lies
    // after it (or `time` is no number, which no key lies at or before), so the scan stops there
    // at the latest and needs no bound.
    const VectorKey* after = k + 1;
    while (after->time <= time) ++after;
    const VectorKey& k1 = after[-1];
    const VectorKey& k2 = after[0];
    const Lanes l1 = LanesOf(k1), l2 = LanesOf(k2);
    if (mode == KeyInterpolation::Linear) return Hermite(l1, l1, l2, l2, time, mode);
    const Lanes l0 = after - 1 > k ? LanesOf(after[-2]) : l1;
    const Lanes l3 = after + 1 < k + n ? LanesOf(after[1]) : l2;
    return Hermite(l0, l1, l2, l3, time, mode);
  }

  // A looping track as one period P_0..P_m, where P_m lies one period after P_0: the track's own
  // last key when it sits at the clip's end, else a copy of the first key. `drift` is what one
  // cycle adds. Keys of other periods are those of this one moved by whole periods.
  const VectorKey* const k = keys.data();
  const bool closed = k[n - 1].time >= len - 1e-5f;
  const size_t m = closed ? n - 1 : n;  // index of the closing key
  const VectorKey close = closed ? k[n - 1] : VectorKey{k[0].time + len, k[0].value};
  const Vector3 drift = close.value - k[0].value;
  const Lanes period = {len, drift.x, drift.y, drift.z};
  // P_idx moved by `periods` whole periods (idx in 0..m): its time by `len` and its value by
  // `drift` each.
  auto P = [&](size_t idx, float periods) {
    return LanesOf(idx == m ? close : k[idx]) + period * periods;
  };

  float cycles = std::floor((time - k[0].time) / len);
  float u = time - cycles * len;  // in [t0, t0 + len)
  size_t j = 0;
  while (j + 1 < m && k[j + 1].time <= u) ++j;
  // j lies in 0..m-1: its neighbours are P_j+1 (at most the closing key), P_j-1 (the period's
  // last key before the closing one, a period earlier, for j = 0) and P_j+2 (P_1 a period later
  // past the closing key).
  const Lanes k1 = P(j, 0.0f);
  const Lanes k2 = P(j + 1, 0.0f);
  Vector3 v;
  if (mode == KeyInterpolation::Linear) {
    v = Hermite(k1, k1, k2, k2, u, mode);
  } else {
    const Lanes k0 = j > 0 ? P(j - 1, 0.0f) : P(m - 1, -1.0f);
    const Lanes k3 = j + 2 <= m ? P(j + 2, 0.0f) : P(1, 1.0f);
    v = Hermite(k0, k1, k2, k3, u, mode);
  }
  return v + (ValueOf(P(m, 0.0f)) - k[0].value) * cycles;
}

namespace {

// The rotation of an Euler sample, from the track's last one when the sample is that one's.
const Quaternion& RotationOf(const BoneTrack& track, const Vector3& e) {
  BoneTrack::RotationMemo& memo = track.lastRotation;
  if (!memo.known || std::memcmp(&memo.euler, &e, sizeof e) != 0) {
    memo.euler = e;
    memo.rotation = math::Euler(e);
    memo.known = true;
  }
  return memo.rotation;
}

uint64_t lastMoment = 0;

}  // namespace

BonePose AnimationClip::SampleTrack(const BoneTrack& track, float time,
                                    const BonePose& bind) const {
  BonePose p = bind;
  if (!track.rotation.empty()) {
    const Vector3 e = SampleChannel(track.rotation, track.interpolation, time, Vector3(0.0f));
    p.rotation = math::Multiply(bind.rotation, RotationOf(track, e));
  }
  if (!track.position.empty()) {
    p.position = bind.position + SampleChannel(track.position, track.interpolation, time, {});
  }
  if (!track.scale.empty()) {
    p.scale = bind.scale * SampleChannel(track.scale, track.interpolation, time, Vector3(1.0f));
  }
  return p;
}

uint64_t AnimationClip::NewMoment() { return ++lastMoment; }

// A track's pose at `time` of `moment` (see PoseTracks): `bind` with its channels' offsets.
inline void AnimationClip::PoseTrack(const BoneTrack& track, float time, const BonePose& bind,
                                     BonePose& pose, uint64_t moment) const {
  BoneTrack::MomentSample& s = track.lastSample;
  if (s.moment != moment || std::memcmp(&s.time, &time, sizeof time) != 0) {
    if (!track.rotation.empty()) {
      s.rotation = RotationOf(
          track, SampleChannel(track.rotation, track.interpolation, time, Vector3(0.0f)));
    }
    if (!track.position.empty()) {
      s.position = SampleChannel(track.position, track.interpolation, time, {});
    }
    if (!track.scale.empty()) {
      s.scale = SampleChannel(track.scale, track.interpolation, time, Vector3(1.0f));
    }
    s.moment = moment;
    s.time = time;
  }
  pose.rotation =
      track.rotation.empty() ? bind.rotation : math::Multiply(bind.rotation, s.rotation);
  pose.position = track.position.empty() ? bind.position : bind.position + s.position;
  pose.scale = track.scale.empty() ? bind.scale : bind.scale * s.scale;
}

void AnimationClip::PoseTracks(const std::vector<int>& bones, float time,
                               const std::vector<BonePose>& bind, std::vector<BonePose>& pose,
                               uint64_t moment) const {
  for (size_t i = 0; i < bones.size(); ++i) {
    const int b = bones[i];
    if (b < 0) continue;
    const size_t bone = static_cast<size_t>(b);
    PoseTrack(tracks[i], time, bind[bone], pose[bone], moment);
  }
}
AnimationClip AnimationClip::Mirrored(std::string newName) const {
  AnimationClip out(std::move(newName), length, loop);
  for (const BoneTrack& t : tracks) {
    BoneTrack m = t;
    if (!m.bone.empty()) {
      char& last = m.bone.back();
      if (last == 'L') {
        last = 'R';
      } else if (last == 'R') {
        last = 'L';
      }
    }
    // Reflecting across x keeps turns about x and reverses turns about y and z.
    for (VectorKey& k : m.rotation) k.value = {k.value.x, -k.value.y, -k.value.z};
    for (VectorKey& k : m.position) k.value.x = -k.value.x;
    out.tracks.push_back(std::move(m));
  }
  return out;
}

}  // namespace engine
