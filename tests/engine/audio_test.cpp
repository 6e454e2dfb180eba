// Sound without a device: the audio source's one-shots reach the back end at the right volume,
// the null back end keeps a journal of them, synthesised clips come out as asked, and a deferred
// clip is only synthesised when its samples are needed.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/synth.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "support/fixture.h"

using namespace engine;

namespace {

// Every test here gets a fresh look at the journal through the fixture's runtime, so an entry
// counted in a test was played in that test.
class AudioTest : public testsupport::RuntimeTest {
 protected:
  // nullBackend() is dereferenced unchecked, so the audio system must be running on the null back
  // end before this is called.
  NullAudioBackend& Journal() { return *rt->System<AudioSystem>().nullBackend(); }
};

// Volume is source times scale times master: 0.8 * 1 * 0.5 = 0.4, then 0.8 * 0.5 * 0.5 = 0.2. With
// scale 4 the product is 1.6, which is cut to 1.
TEST_F(AudioTest, OneShotsReachTheBackEndAtSourceVolumeTimesScaleTimesMaster) {
  auto clip = ClipBuilder("beep", 0.25f).Build();
  GameObject& go = GameObject::Create("Speaker");
  auto& source = go.AddComponent<AudioSource>();
  source.volume = 0.8f;
  rt->System<AudioSystem>().masterVolume = 0.5f;
  source.PlayOneShot(clip);
  source.PlayOneShot(clip, 0.5f);
  source.PlayOneShot(clip, 4.0f);  // never louder than full
  // Three frames pass before the fourth sound, so its frame number must be exactly three above
  // that of the first, while the first two share one.
  Frames(3);
  source.PlayOneShot(clip);
  const auto& played = Journal().played();
  ASSERT_EQ(played.size(), 4u);
  EXPECT_FLOAT_EQ(played[0].volume, 0.4f);
  EXPECT_FLOAT_EQ(played[1].volume, 0.2f);
  EXPECT_FLOAT_EQ(played[2].volume, 1.0f);
  EXPECT_EQ(played[0].clip, "beep");
  EXPECT_FLOAT_EQ(played[0].length, 0.25f);
  EXPECT_EQ(played[0].frame, played[1].frame);
  EXPECT_EQ(played[3].frame, played[0].frame + 3);
}

TEST_F(AudioTest, TheNullJournalOfALongRunKeepsTheLatestOneShotsNotAll) {
  auto first = ClipBuilder("first", 0.1f).Build();
  auto later = ClipBuilder("later", 0.1f).Build();
  NullAudioBackend& journal = Journal();
  journal.PlayOneShot(first, 1.0f);
  // Ten times the limit goes in, plus the first entry, yet at most twice the limit may remain. The
  // range between kKept and 2 * kKept leaves the journal free to drop old entries in batches.
  const size_t many = 10 * NullAudioBackend::kKept;
  // The entries share a name, so each gets its own volume, i / many, by which the order at the end
  // can be checked.
  for (size_t i = 0; i < many; ++i) journal.PlayOneShot(later, float(i) / float(many));
  const auto& played = journal.played();
  ASSERT_GE(played.size(), NullAudioBackend::kKept);
  EXPECT_LE(played.size(), 2 * NullAudioBackend::kKept);
  // The newest last, in order, and the oldest gone.
  EXPECT_FLOAT_EQ(played.back().volume, float(many - 1) / float(many));
  EXPECT_FLOAT_EQ(played[played.size() - 2].volume, float(many - 2) / float(many));
  EXPECT_EQ(played.front().clip, "later");
}

TEST_F(AudioTest, MutedHiddenOrClipLessSourcesPlayNothing) {
  auto clip = ClipBuilder("beep", 0.1f).Build();
  GameObject& go = GameObject::Create("Speaker");
  auto& source = go.AddComponent<AudioSource>();
  LogCapture log;
  source.PlayOneShot(nullptr);
  EXPECT_TRUE(log.Contains("PlayOneShot without a clip"));
  source.mute = true;
  source.PlayOneShot(clip);
  source.mute = false;
  go.SetActive(false);
  source.PlayOneShot(clip);
  go.SetActive(true);
  // A scale of zero on an active, unmuted source also leaves no journal entry, so silence is
  // dropped before the back end.
  source.PlayOneShot(clip, 0.0f);
  EXPECT_TRUE(Journal().played().empty());
}

TEST_F(AudioTest, SynthesisedClipsAreDeterministicAndShapedAsAsked) {
  auto make = [] {
    return ClipBuilder("hit", 0.5f, 8000)
        .Tone(Waveform::Sine, 100, 100, 0, 0.5f, 0.0f, {0.0f, 1e9f})
        .Noise(0.3f, 0.25f, {0.001f, 0.05f}, 2000, 42)
        .Build();
  };
  auto a = make(), b = make();
  EXPECT_EQ(a->samples(), b->samples());
  // 0.5 s at 8000 samples a second makes 4000 samples.
  EXPECT_EQ(a->sampleCount(), 4000);
  EXPECT_FLOAT_EQ(a->length(), 0.5f);
  // The first quarter second is the tone alone: 100 Hz crosses zero 50 times in it.
  int crossings = 0;
  // 2000 samples are 0.25 s, which holds 25 cycles of 100 Hz with two sign changes each, hence 50.
  // The noise begins only at 0.25 s and cannot add any.
  for (int i = 1; i < 2000; ++i) crossings += (a->samples()[i - 1] < 0) != (a->samples()[i] < 0);
  EXPECT_NEAR(crossings, 50, 1);
  // Normalising sets the peak; a fade-out ends in silence.
  auto n = ClipBuilder("n", 0.2f, 8000)
               .Tone(Waveform::Square, 200, 200, 0, 0.1f, 0, {0.0f, 1e9f})
               .Normalize(0.9f)
               .FadeOut(0.05f)
               .Build();
  EXPECT_FLOAT_EQ(n->peak(), 0.9f);
  EXPECT_EQ(n->samples().back(), 0.0f);
}

TEST_F(AudioTest, ADeferredClipIsSynthesisedOnceWhenItsSamplesAreNeededAsBuildWouldMakeThem) {
  int composed = 0;
  auto compose = [&composed](ClipBuilder& b) {
    ++composed;
    b.Tone(Waveform::Triangle, 300, 120, 0.1f, 0.7f, 0.0f, {0.001f, 0.05f})
        .Noise(0.4f, 0.05f, {0.001f, 0.02f}, 3000, 7)
        .Normalize(0.8f)
        .FadeOut(0.02f);
  };
  ClipBuilder eager("hit", 0.3f, 8000);
  compose(eager);
  auto built = eager.Build();
  // Composing the eager clip by hand also counted, so the counter starts again and from here shows
  // only what the deferred clip asks for.
  composed = 0;

  auto clip = ClipBuilder::Deferred("hit", 0.3f, compose, 8000);
  EXPECT_EQ(clip->name(), "hit");
  EXPECT_EQ(clip->sampleCount(), built->sampleCount());
  EXPECT_FLOAT_EQ(clip->length(), built->length());
  // Playing it where there is no device needs only its name and length.
  GameObject& go = GameObject::Create("Speaker");
  go.AddComponent<AudioSource>().PlayOneShot(clip);
  ASSERT_EQ(Journal().played().size(), 1u);
  EXPECT_FLOAT_EQ(Journal().played()[0].length, built->length());
  EXPECT_EQ(composed, 0);
  EXPECT_FALSE(clip->samplesMade());

  // This first call for the samples runs the recipe. The calls after it reuse the result, which is
  // why the count below is one.
  EXPECT_EQ(clip->samples(), built->samples());
  EXPECT_FLOAT_EQ(clip->peak(), built->peak());
  EXPECT_TRUE(clip->samplesMade());
  EXPECT_EQ(composed, 1);
}

TEST_F(AudioTest, WhatADeferredClipIsGivenIsFittedToItsLengthAndCleaned) {
  struct Case {
    const char* what;
    std::vector<float> given;
    std::vector<float> expected;
  };
  // NaN compares unequal even to itself, so the case can only pass if the NaN is replaced, here by
  // zero.
  const float nan = std::nanf("");
  const Case cases[] = {
      {"too long", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {0.1f, 0.2f, 0.3f, 0.4f}},
      {"too short", {0.1f}, {0.1f, 0.0f, 0.0f, 0.0f}},
      {"out of range", {2.0f, -3.0f, nan, 0.25f}, {1.0f, -1.0f, 0.0f, 0.25f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The clip has four samples, so a maker's list of five loses its last and a list of one is
    // filled up with zeros. The maker holds a reference to the case, which is still there when
    // samples() calls it.
    auto clip = AudioClip::Deferred("c", 100, 4, [&c] { return c.given; });
    EXPECT_EQ(clip->samples(), c.expected);
  }
  // No maker: silence of the length asked.
  EXPECT_EQ(AudioClip::Deferred("quiet", 100, 3, nullptr)->samples(), std::vector<float>(3, 0.0f));
}

}  // namespace
