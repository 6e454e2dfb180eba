// The four sound effects: short, dry and a little bouncy, so they sit well under repeated hits.
// Each is synthesised the first time it is played on a device (a headless run never makes them).

#include "content/effects/effects.h"
#include "engine/audio/synth.h"

namespace content {

using namespace engine;

namespace {

std::shared_ptr<const AudioClip> Punch() {
  return ClipBuilder::Deferred("Punch", 0.28f, [](ClipBuilder& b) {
    b.Tone(Waveform::Sine, 190, 55, 0.09f, 0.9f, 0.0f, {0.001f, 0.07f})
        .Tone(Waveform::Triangle, 95, 45, 0.12f, 0.35f, 0.0f, {0.002f, 0.1f})
        .Noise(0.55f, 0.0f, {0.0005f, 0.022f}, 2600, 11)
        .Normalize(0.85f)
        .FadeOut(0.03f);
  });
}

std::shared_ptr<const AudioClip> HeavyBlow() {
  return ClipBuilder::Deferred("HeavyBlow", 0.7f, [](ClipBuilder& b) {
    b.Tone(Waveform::Sine, 150, 38, 0.25f, 1.0f, 0.0f, {0.001f, 0.2f})
        .Tone(Waveform::Sine, 58, 30, 0.4f, 0.55f, 0.0f, {0.004f, 0.3f})
        .Noise(0.6f, 0.0f, {0.001f, 0.07f}, 1200, 23)
        .Noise(0.3f, 0.0f, {0.0003f, 0.018f}, 6000, 29)
        .Normalize(0.9f)
        .FadeOut(0.08f);
  });
}

std::shared_ptr<const AudioClip> PickupChime() {
  // C6 then G6, with a C7 sparkle on top.
  return ClipBuilder::Deferred("PickupChime", 0.5f, [](ClipBuilder& b) {
    b.Tone(Waveform::Sine, 1046.5f, 1046.5f, 0, 0.5f, 0.0f, {0.002f, 0.12f})
        .Tone(Waveform::Sine, 2093.0f, 2093.0f, 0, 0.1f, 0.0f, {0.002f, 0.06f})
        .Tone(Waveform::Sine, 1568.0f, 1568.0f, 0, 0.5f, 0.07f, {0.002f, 0.17f})
        .Tone(Waveform::Sine, 3136.0f, 3136.0f, 0, 0.08f, 0.07f, {0.002f, 0.08f})
        .Tone(Waveform::Triangle, 2093.0f, 2093.0f, 0, 0.22f, 0.14f, {0.002f, 0.14f})
        .Normalize(0.7f)
        .FadeOut(0.05f);
  });
}

std::shared_ptr<const AudioClip> WallCrash() {
  return ClipBuilder::Deferred("WallCrash", 0.9f, [](ClipBuilder& b) {
    b.Noise(0.8f, 0.0f, {0.001f, 0.17f}, 3500, 31)
        .Noise(0.7f, 0.0f, {0.002f, 0.28f}, 700, 37)
        .Tone(Waveform::Sine, 95, 40, 0.2f, 0.8f, 0.0f, {0.001f, 0.14f});
    // Pieces landing after the break.
    const float crackles[] = {0.08f, 0.15f, 0.23f, 0.31f, 0.43f};
    uint32_t seed = 41;
    for (float at : crackles) b.Noise(0.35f, at, {0.0005f, 0.015f}, 6000, seed++);
    b.Normalize(0.9f).FadeOut(0.1f);
  });
}

}  // namespace

const std::vector<std::shared_ptr<const AudioClip>>& SoundClips() {
  static const std::vector<std::shared_ptr<const AudioClip>> clips = {Punch(), HeavyBlow(),
                                                                      PickupChime(), WallCrash()};
  return clips;
}

}  // namespace content
