/*
 * Builds the humanoid's keyframed clips in code and hands them out by state name. Each builder
 * makes a clip with its length and loop flag, then fills bone tracks through Rot, Pos and RotLR,
 * the last of which derives the right limb from the left. Clips() runs the builders once, on first
 * use, and keeps the results for the rest of the run. HumanoidClip looks a name up there, and
 * HumanoidController takes its states' clips through HumanoidClip, so both give out the same
 * shared, const objects.
 */
#include "content/models/humanoid_clips.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace content {

using engine::AnimationClip;
using engine::AnimatorController;
using engine::Vector3;

namespace {

// Angles in degrees about the bone's own axes. For this rig: +x swings a hanging limb backward
// (and a knee into its bend) and tips the spine forward; +z swings a hanging right limb outward
// (a left one inward); +y turns the right side backward.
using Keys = std::vector<std::pair<float, Vector3>>;

// Keys go in as listed, with no sorting here, so callers pass them in ascending time.
void Rot(AnimationClip& c, const std::string& bone, const Keys& keys) {
  auto& t = c.Track(bone);
  for (const auto& [time, v] : keys) t.Rot(time, v);
}

void Pos(AnimationClip& c, const std::string& bone, const Keys& keys) {
  auto& t = c.Track(bone);
  for (const auto& [time, v] : keys) t.Pos(time, v);
}

// Left limb keys, and the right limb as their mirror image; with a phase, the right side runs
// that many seconds later in the cycle (a run's opposite legs).
void RotLR(AnimationClip& c, const std::string& limb, const Keys& left, float phase = -1.0f) {
  Rot(c, limb + "L", left);
  Keys right;
  for (const auto& [time, v] : left) {
    float t = time;
    // Keys pushed past the end wrap to the front of the cycle: with length 0.6 and phase 0.3, a
    // left key at 0.45 lands at 0.75 - 0.6 = 0.15. The default phase of -1 skips this and both
    // sides move together.
    if (phase >= 0.0f) t = std::fmod(time + phase, c.length);
    // Mirroring across the body's middle plane keeps the swing about x and flips y and z, so a
    // left arm at (2, 0, -9) gives a right arm at (2, 0, 9), both held outward.
    right.push_back({t, Vector3(v.x, -v.y, -v.z)});
  }
  // Wrapping breaks the order: 0, 0.15, 0.3, 0.45 shifted by 0.3 come out as 0.3, 0.45, 0, 0.15.
  std::sort(right.begin(), right.end(), [](auto& a, auto& b) { return a.first < b.first; });
  Rot(c, limb + "R", right);
}

// A slow breath over 2 s. The second pose sits at half time and nothing is keyed at the end, so
// the way back to the start is left to how the clip loops.
std::shared_ptr<AnimationClip> Idle() {
  auto c = std::make_shared<AnimationClip>("Idle", 2.0f, true);
  Pos(*c, "Hips", {{0.0f, {0, 0, 0}}, {1.0f, {0, -0.012f, 0}}});
  Rot(*c, "Spine", {{0.0f, {3, 0, 0}}, {1.0f, {5, 0, 0}}});
  // The chest takes back what the spine adds: 3 - 1 and 5 - 3 both leave 2 degrees of forward
  // lean.
  Rot(*c, "Chest", {{0.0f, {-1, 0, 0}}, {1.0f, {-3, 0, 0}}});
  Rot(*c, "Head", {{0.0f, {-2, -4, 0}}, {1.0f, {0, 4, 0}}});
  RotLR(*c, "UpperArm", {{0.0f, {2, 0, -9}}, {1.0f, {-2, 0, -11}}});
  RotLR(*c, "Forearm", {{0.0f, {-14, 0, 0}}, {1.0f, {-19, 0, 0}}});
  RotLR(*c, "Thigh", {{0.0f, {-1, 0, -3}}});
  RotLR(*c, "Shin", {{0.0f, {3, 0, 0}}});
  // Undoes the leg above it, x: -1 + 3 - 2 = 0 and z: -3 + 3 = 0, which keeps the sole level.
  RotLR(*c, "Foot", {{0.0f, {-2, 0, 3}}});
  return c;
}

// One cycle is two steps, keyed at quarters of 0.6 s. The limbs pass a phase of 0.3, half the
// cycle, so the right side does what the left did one step earlier; a new length needs the key
// times and the phase changed with it.
std::shared_ptr<AnimationClip> Move() {
  auto c = std::make_shared<AnimationClip>("Move", 0.6f, true);
  // The body dips and rises twice a cycle, once for each leg's step.
  Pos(*c, "Hips",
      {{0.0f, {0, -0.035f, 0}},
       {0.15f, {0, 0.025f, 0}},
       {0.3f, {0, -0.035f, 0}},
       {0.45f, {0, 0.025f, 0}}});
  Rot(*c, "Hips", {{0.0f, {0, 6, 0}}, {0.15f, {0, 0, 0}}, {0.3f, {0, -6, 0}}, {0.45f, {0, 0, 0}}});
  // The spine's yaw runs against the hips' (-7 against 6), so the shoulders twist opposite to the
  // pelvis.
  Rot(*c, "Spine",
      {{0.0f, {14, -7, 0}}, {0.15f, {12, 0, 0}}, {0.3f, {14, 7, 0}}, {0.45f, {12, 0, 0}}});
  Rot(*c, "Chest", {{0.0f, {-3, 0, 0}}});
  // Cancels the forward lean to keep the face level: 14 - 3 - 10 = 1 degree at the start, 12 - 3 -
  // 10 = -1 a quarter later.
  Rot(*c, "Head", {{0.0f, {-10, 4, 0}}, {0.3f, {-10, -4, 0}}});
  // At time 0 the left thigh is forward at -42, while the right one takes the left's key from 0.3
  // and is back at 32.
  RotLR(*c, "Thigh",
        {{0.0f, {-42, 0, -2}}, {0.15f, {-6, 0, -2}}, {0.3f, {32, 0, -2}}, {0.45f, {-8, 0, -2}}},
        0.3f);
  // The knee folds most, to 100, at 0.45, while the thigh is coming forward again, so the foot
  // clears the ground.
  RotLR(*c, "Shin",
        {{0.0f, {12, 0, 0}}, {0.15f, {25, 0, 0}}, {0.3f, {45, 0, 0}}, {0.45f, {100, 0, 0}}}, 0.3f);
  RotLR(*c, "Foot",
        {{0.0f, {-15, 0, 0}}, {0.15f, {0, 0, 0}}, {0.3f, {25, 0, 0}}, {0.45f, {10, 0, 0}}}, 0.3f);
  // Each arm swings against the leg of its own side: the left arm is back at 38 when the left
  // thigh is forward at -42.
  RotLR(*c, "UpperArm",
        {{0.0f, {38, 0, -8}}, {0.15f, {0, 0, -8}}, {0.3f, {-50, 0, -8}}, {0.45f, {0, 0, -8}}},
        0.3f);
  RotLR(*c, "Forearm",
        {{0.0f, {-70, 0, 0}}, {0.15f, {-82, 0, 0}}, {0.3f, {-100, 0, 0}}, {0.45f, {-82, 0, 0}}},
        0.3f);
  return c;
}

// The right punch, and also the source Clips() mirrors for the left one, so an edit here changes
// all four attack states. The two sides do different things, so the limbs are keyed one by one
// instead of through RotLR.
std::shared_ptr<AnimationClip> Attack() {
  auto c = std::make_shared<AnimationClip>("Attack_1", 0.9f, false);
  // Guard, wind-up at 0.18 s, the blow lands at 0.32 s, held, then back toward the guard.
  Pos(*c, "Hips",
      {{0.0f, {0, 0, 0}},
       {0.18f, {0, -0.05f, -0.04f}},
       {0.32f, {0, -0.07f, 0.12f}},
       {0.5f, {0, -0.07f, 0.12f}},
       {0.9f, {0, -0.03f, 0.05f}}});
  Rot(*c, "Hips",
      {{0.0f, {0, 0, 0}},
       {0.18f, {0, 12, 0}},
       {0.32f, {0, -12, 0}},
       {0.5f, {0, -12, 0}},
       {0.9f, {0, -4, 0}}});
  Rot(*c, "Spine",
      {{0.0f, {5, 0, 0}},
       {0.18f, {0, 16, 0}},
       {0.32f, {14, -20, 0}},
       {0.5f, {14, -19, 0}},
       {0.9f, {6, -5, 0}}});
  Rot(*c, "Chest",
      {{0.0f, {0, 0, 0}}, {0.18f, {0, 8, 0}}, {0.32f, {0, -6, 0}}, {0.9f, {0, -2, 0}}});
  // The head turns against the body to keep facing the target: at the blow hips, spine and chest
  // add up to -12 - 20 - 6 = -38 degrees of yaw, and the head gives back 30.
  Rot(*c, "Head",
      {{0.0f, {0, 0, 0}},
       {0.18f, {0, -20, 0}},
       {0.32f, {-8, 30, 0}},
       {0.5f, {-8, 28, 0}},
       {0.9f, {0, 8, 0}}});
  // The fist aims straight ahead of the hips: the arm turns back against the twist of the body.
  Rot(*c, "UpperArmR",
      {{0.0f, {-55, 0, 12}},
       {0.18f, {22, 0, 28}},
       {0.32f, {-92, 32, -4}},
       {0.5f, {-88, 30, -2}},
       {0.9f, {-52, 4, 10}}});
  // The elbow opens from -135 to -4 in the 0.14 s before the blow lands, which gives the punch its
  // snap.
  Rot(*c, "ForearmR",
      {{0.0f, {-110, 0, 0}},
       {0.18f, {-135, 0, 0}},
       {0.32f, {-4, 0, 0}},
       {0.5f, {-8, 0, 0}},
       {0.9f, {-100, 0, 0}}});
  Rot(*c, "UpperArmL",
      {{0.0f, {-55, 0, -12}},
       {0.18f, {-66, 0, -14}},
       {0.32f, {-18, 0, -26}},
       {0.5f, {-20, 0, -26}},
       {0.9f, {-50, 0, -12}}});
  Rot(*c, "ForearmL", {{0.0f, {-115, 0, 0}}, {0.32f, {-128, 0, 0}}, {0.9f, {-110, 0, 0}}});
  // The left leg steps into the blow as the hips drop and move forward, and the right leg trails
  // behind.
  Rot(*c, "ThighL",
      {{0.0f, {-5, 0, -3}},
       {0.18f, {-10, 0, -4}},
       {0.32f, {-38, 0, -6}},
       {0.5f, {-38, 0, -6}},
       {0.9f, {-15, 0, -4}}});
  Rot(*c, "ShinL",
      {{0.0f, {6, 0, 0}}, {0.32f, {40, 0, 0}}, {0.5f, {40, 0, 0}}, {0.9f, {15, 0, 0}}});
  // With the thigh at -38 and the knee at 40, -4 here leaves the front foot within 2 degrees of
  // flat.
  Rot(*c, "FootL", {{0.0f, {0, 0, 3}}, {0.32f, {-4, 0, 5}}});
  Rot(*c, "ThighR",
      {{0.0f, {3, 0, 3}},
       {0.18f, {6, 0, 4}},
       {0.32f, {24, 0, 5}},
       {0.5f, {24, 0, 5}},
       {0.9f, {10, 0, 4}}});
  Rot(*c, "ShinR", {{0.0f, {4, 0, 0}}, {0.32f, {18, 0, 0}}, {0.9f, {8, 0, 0}}});
  Rot(*c, "FootR", {{0.0f, {0, 0, -3}}, {0.32f, {-24, 0, -3}}, {0.9f, {-8, 0, -3}}});
  return c;
}

// The tracks that still move near the end have a key at 1.3, the clip's full length, because that
// lying pose is the one that stays on screen.
std::shared_ptr<AnimationClip> Death() {
  auto c = std::make_shared<AnimationClip>("Death", 1.3f, false);
  // Struck, knees give way, falls onto the back, a small bounce, lies still.
  Pos(*c, "Hips",
      {{0.0f, {0, 0, 0}},
       {0.15f, {0, 0, -0.08f}},
       {0.45f, {0, -0.3f, -0.25f}},
       {0.85f, {0, -0.8f, -0.55f}},
       {1.0f, {0, -0.74f, -0.6f}},
       {1.3f, {0, -0.8f, -0.6f}}});
  // The pitch to -88 lays the body on its back as the position keys above lower it by 0.8. The
  // bounce shows in both: at 1.0 the hips are back up to -0.74 and the pitch eases to -80.
  Rot(*c, "Hips",
      {{0.0f, {0, 0, 0}},
       {0.15f, {-10, 0, 0}},
       {0.45f, {-25, 0, 5}},
       {0.85f, {-88, 0, 5}},
       {1.0f, {-80, 0, 4}},
       {1.3f, {-88, 0, 4}}});
  Rot(*c, "Spine",
      {{0.0f, {0, 0, 0}},
       {0.15f, {-20, 0, 0}},
       {0.45f, {10, 0, 0}},
       {0.85f, {-5, 0, 0}},
       {1.0f, {5, 0, 0}},
       {1.3f, {0, 0, 0}}});
  Rot(*c, "Chest", {{0.0f, {0, 0, 0}}, {0.15f, {-10, 0, 0}}, {0.45f, {0, 0, 0}}});
  Rot(*c, "Head",
      {{0.0f, {0, 0, 0}},
       {0.15f, {-30, 0, 0}},
       {0.45f, {20, 0, 0}},
       {0.85f, {-15, 0, 0}},
       {1.0f, {10, 0, 0}},
       {1.3f, {-5, 25, 0}}});
  RotLR(*c, "UpperArm",
        {{0.0f, {0, 0, -9}},
         {0.15f, {-60, 0, -45}},
         {0.45f, {-30, 0, -35}},
         {0.85f, {-20, 0, -80}},
         {1.3f, {-10, 0, -85}}});
  RotLR(*c, "Forearm",
        {{0.0f, {-15, 0, 0}}, {0.15f, {-40, 0, 0}}, {0.85f, {-20, 0, 0}}, {1.3f, {-25, 0, 0}}});
  // The arms mirror each other, but the legs get separate keys so that the body does not land in a
  // symmetrical pose.
  Rot(*c, "ThighL",
      {{0.0f, {0, 0, -3}},
       {0.15f, {-10, 0, -4}},
       {0.45f, {-55, 0, -6}},
       {0.85f, {-20, 0, -10}},
       {1.0f, {-35, 0, -10}},
       {1.3f, {-15, 0, -12}}});
  // The knee bends most at 0.45, while the hips are still sinking, and opens again as the back
  // reaches the ground.
  Rot(*c, "ShinL",
      {{0.0f, {3, 0, 0}},
       {0.45f, {85, 0, 0}},
       {0.85f, {25, 0, 0}},
       {1.0f, {40, 0, 0}},
       {1.3f, {20, 0, 0}}});
  Rot(*c, "ThighR",
      {{0.0f, {0, 0, 3}},
       {0.15f, {-6, 0, 4}},
       {0.45f, {-45, 0, 6}},
       {0.85f, {-30, 0, 8}},
       {1.0f, {-45, 0, 8}},
       {1.3f, {-32, 0, 9}}});
  Rot(*c, "ShinR",
      {{0.0f, {3, 0, 0}},
       {0.45f, {75, 0, 0}},
       {0.85f, {45, 0, 0}},
       {1.0f, {60, 0, 0}},
       {1.3f, {50, 0, 0}}});
  return c;
}

// The hop repeats every 0.4 s but the head turns from one side to the other only once in 0.8 s, so
// the clip spans two hops.
std::shared_ptr<AnimationClip> Happy() {
  auto c = std::make_shared<AnimationClip>("Happy", 0.8f, true);
  // Two hops a cycle with both fists pumping overhead.
  Pos(*c, "Hips",
      {{0.0f, {0, -0.06f, 0}},
       {0.2f, {0, 0.14f, 0}},
       {0.4f, {0, -0.06f, 0}},
       {0.6f, {0, 0.14f, 0}}});
  Rot(*c, "Spine",
      {{0.0f, {-4, 0, 0}}, {0.2f, {-8, 0, 0}}, {0.4f, {-4, 0, 0}}, {0.6f, {-8, 0, 0}}});
  Rot(*c, "Head", {{0.0f, {-16, -8, 0}}, {0.4f, {-16, 8, 0}}});
  RotLR(*c, "UpperArm",
        {{0.0f, {-10, 0, -142}},
         {0.2f, {-16, 0, -165}},
         {0.4f, {-10, 0, -142}},
         {0.6f, {-16, 0, -165}}});
  RotLR(*c, "Forearm",
        {{0.0f, {-45, 0, 0}}, {0.2f, {-5, 0, 0}}, {0.4f, {-45, 0, 0}}, {0.6f, {-5, 0, 0}}});
  RotLR(*c, "Thigh",
        {{0.0f, {-30, 0, -5}}, {0.2f, {-5, 0, -6}}, {0.4f, {-30, 0, -5}}, {0.6f, {-5, 0, -6}}});
  RotLR(*c, "Shin",
        {{0.0f, {55, 0, 0}}, {0.2f, {10, 0, 0}}, {0.4f, {55, 0, 0}}, {0.6f, {10, 0, 0}}});
  // In the crouch the leg adds up to -30 + 55 - 25 = 0, so the soles stay flat; in the air +12
  // points the toes down.
  RotLR(*c, "Foot",
        {{0.0f, {-25, 0, 5}}, {0.2f, {12, 0, 5}}, {0.4f, {-25, 0, 5}}, {0.6f, {12, 0, 5}}});
  return c;
}

std::shared_ptr<AnimationClip> BlowStart() {
  auto c = std::make_shared<AnimationClip>("BlowStart", 0.6f, true);
  // Off the ground, tipped back, arms and legs thrown forward and flailing.
  Pos(*c, "Hips", {{0.0f, {0, 0.3f, 0}}, {0.3f, {0, 0.36f, 0}}});
  Rot(*c, "Hips", {{0.0f, {-38, 0, 4}}, {0.3f, {-44, 0, -4}}});
  Rot(*c, "Spine", {{0.0f, {-18, 0, 0}}, {0.3f, {-12, 0, 0}}});
  Rot(*c, "Chest", {{0.0f, {-8, 0, 0}}});
  Rot(*c, "Head", {{0.0f, {-28, 10, 0}}, {0.3f, {-20, -10, 0}}});
  // A phase of 0.15, a quarter of the cycle, keeps the arms out of step without making them exact
  // opposites.
  RotLR(*c, "UpperArm",
        {{0.0f, {-130, 0, -35}},
         {0.15f, {-100, 0, -55}},
         {0.3f, {-150, 0, -30}},
         {0.45f, {-110, 0, -60}}},
        0.15f);
  RotLR(*c, "Forearm",
        {{0.0f, {-30, 0, 0}}, {0.15f, {-60, 0, 0}}, {0.3f, {-20, 0, 0}}, {0.45f, {-70, 0, 0}}},
        0.15f);
  // Half a cycle of phase makes the two keys trade places: the right leg starts at -45 when the
  // left starts at -70.
  RotLR(*c, "Thigh", {{0.0f, {-70, 0, -10}}, {0.3f, {-45, 0, -14}}}, 0.3f);
  RotLR(*c, "Shin", {{0.0f, {30, 0, 0}}, {0.3f, {60, 0, 0}}}, 0.3f);
  return c;
}

std::shared_ptr<AnimationClip> BlowLoop() {
  auto c = std::make_shared<AnimationClip>("BlowLoop", 0.5f, true);
  // A backward somersault every cycle, spread out.
  Pos(*c, "Hips", {{0.0f, {0, 0.4f, 0}}});
  // The turn runs on to -360 rather than back to 0. That is the same pose as the start, so the
  // loop closes without a visible jump.
  Rot(*c, "Hips", {{0.0f, {0, 0, 0}}, {0.25f, {-180, 0, 0}}, {0.5f, {-360, 0, 0}}});
  Rot(*c, "Head", {{0.0f, {-20, 0, 0}}});
  RotLR(*c, "UpperArm", {{0.0f, {-90, 0, -70}}, {0.25f, {-80, 0, -85}}});
  RotLR(*c, "Forearm", {{0.0f, {-30, 0, 0}}});
  RotLR(*c, "Thigh", {{0.0f, {-40, 0, -20}}, {0.25f, {-50, 0, -25}}});
  RotLR(*c, "Shin", {{0.0f, {40, 0, 0}}, {0.25f, {60, 0, 0}}});
  return c;
}

std::shared_ptr<AnimationClip> BlowEnd() {
  auto c = std::make_shared<AnimationClip>("BlowEnd", 1.6f, true);
  // Flat on the back, dazed: the head rolls and the limbs twitch.
  Pos(*c, "Hips", {{0.0f, {0, -0.8f, 0}}});
  Rot(*c, "Hips", {{0.0f, {-88, 0, 0}}, {0.8f, {-86, 0, 3}}});
  Rot(*c, "Spine", {{0.0f, {-3, 0, 0}}});
  Rot(*c, "Head", {{0.0f, {-5, -15, 0}}, {0.8f, {-5, 15, 0}}});
  // Shifted by 0.4 the right arm's keys fall at 0.4 and 1.2, so that side has no key at time 0 and
  // its motion runs across the loop's seam.
  RotLR(*c, "UpperArm", {{0.0f, {-10, 0, -80}}, {0.8f, {-16, 0, -72}}}, 0.4f);
  RotLR(*c, "Forearm", {{0.0f, {-20, 0, 0}}, {0.8f, {-35, 0, 0}}}, 0.4f);
  RotLR(*c, "Thigh", {{0.0f, {-12, 0, -12}}, {0.8f, {-16, 0, -10}}}, 0.8f);
  RotLR(*c, "Shin", {{0.0f, {18, 0, 0}}, {0.8f, {26, 0, 0}}}, 0.8f);
  return c;
}

// The map is filled once, on the first call. std::less<> lets HumanoidClip search with a
// string_view without making a std::string.
const std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>>& Clips() {
  static const auto clips = [] {
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> m;
    auto attack = Attack();
    // Attack_3 and Attack_4 reuse these two objects, so the clips behind them still carry the
    // names Attack_1 and Attack_2.
    auto left = std::make_shared<AnimationClip>(attack->Mirrored("Attack_2"));
    m["Idle"] = Idle();
    m["Move"] = Move();
    m["Attack_1"] = attack;
    m["Attack_2"] = left;
    m["Attack_3"] = attack;
    m["Attack_4"] = left;
    m["Death"] = Death();
    m["Happy"] = Happy();
    m["BlowStart"] = BlowStart();
    m["BlowLoop"] = BlowLoop();
    m["BlowEnd"] = BlowEnd();
    return m;
  }();
  return clips;
}

}  // namespace

// Names must match exactly, case included.
std::shared_ptr<const engine::AnimationClip> HumanoidClip(std::string_view stateName) {
  auto it = Clips().find(stateName);
  return it == Clips().end() ? nullptr : it->second;
}

std::shared_ptr<const AnimatorController> HumanoidController() {
  static const auto controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Humanoid";
    c->rootBone = "Hips";
    // A state added here needs an entry in Clips() too, or HumanoidClip hands AddState a null
    // clip.
    for (const char* s : {"Idle", "Move", "BlowStart", "BlowLoop", "BlowEnd", "Attack_1",
                          "Attack_2", "Attack_3", "Attack_4", "Death", "Happy"}) {
      c->AddState(s, HumanoidClip(s));
    }
    c->SetDefaultState("Idle");
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return controller;
}

}  // namespace content
