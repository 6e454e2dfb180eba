// Two overlapping one-shots through the OpenAL back end, recorded by OpenAL Soft's wave driver:
// both are heard in full, at their volumes, whether the second starts while the first plays or
// in the same frame.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/wave_file.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/openal_backend.h"
#include "engine/audio/synth.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

using namespace engine;

namespace {

constexpr int kRate = 44100;
constexpr int kWindow = 441;  // 10 ms: 400 Hz and 1000 Hz fall exactly on its frequency bins
constexpr float kLevel = 0.4f;

// A steady tone (no fade, so its length is exact).
std::shared_ptr<AudioClip> Tone(const char* name, float hz, float seconds) {
  Envelope flat{0.0f, 1e9f};
  return ClipBuilder(name, seconds, kRate).Tone(Waveform::Sine, hz, hz, 0, kLevel, 0, flat).Build();
}

// The amplitude of `hz` in each 10 ms window.
std::vector<float> Track(const std::vector<float>& s, float hz) {
  std::vector<float> out;
  double k = 2.0 * std::cos(2.0 * M_PI * hz / kRate);
  for (size_t start = 0; start + kWindow <= s.size(); start += kWindow) {
    double s1 = 0, s2 = 0;
    for (int i = 0; i < kWindow; ++i) {
      double s0 = s[start + i] + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    out.push_back(float(2.0 * std::sqrt(std::max(0.0, power)) / kWindow));
  }
  return out;
}

struct ToneRun {
  int first = -1;   // window index
  int length = 0;   // windows
  float level = 0;  // median amplitude inside
};

// The stretches where a tone is at least half of `expected`.
std::vector<ToneRun> Runs(const std::vector<float>& track, float expected) {
  std::vector<ToneRun> runs;
  for (int i = 0; i < int(track.size()); ++i) {
    if (track[i] < expected * 0.5f) continue;
    if (runs.empty() || runs.back().first + runs.back().length != i) runs.push_back({i, 0, 0});
    ++runs.back().length;
  }
  for (ToneRun& r : runs) {
    std::vector<float> v(track.begin() + r.first, track.begin() + r.first + r.length);
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    r.level = v[v.size() / 2];
  }
  return runs;
}

// The first window in which a stretch's tone reaches half its own level (the same measure for
// any level, so two tones that start on one sample start in one window).
int Onset(const std::vector<float>& track, const ToneRun& r) {
  for (int i = std::max(0, r.first - 2); i < r.first + r.length; ++i) {
    if (track[i] >= r.level * 0.5f) return i;
  }
  return r.first;
}

void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

TEST(OpenALWaveTest, OverlappingOneShotsAreBothHeardInFullAtTheirVolumes) {
  std::string dir = ::testing::TempDir();
  std::string wav = dir + "/game_sound_test.wav";
  std::string conf = dir + "/game_sound_test.conf";
  std::ofstream(conf) << "[general]\ndrivers=wave\nfrequency=44100\nchannels=mono\n"
                         "sample-type=int16\n[wave]\nfile="
                      << wav << "\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  std::remove(wav.c_str());

  auto low = Tone("low", 400, 0.6f);
  auto high = Tone("high", 1000, 0.5f);
  auto lowShort = Tone("lowShort", 400, 0.3f);
  auto highShort = Tone("highShort", 1000, 0.3f);
  {
    Runtime rt;
    std::string why;
    auto backend = CreateOpenALBackend(&why);
    ASSERT_NE(backend, nullptr) << why;
    rt.System<AudioSystem>().SetBackend(std::move(backend));
    GameObject& go = GameObject::Create("Speaker");
    auto& source = go.AddComponent<AudioSource>();

    // Sounds played in a frame start at its end.
    auto frame = [&] { rt.Frame(1.0 / 60.0); };
    Wait(0.1);
    source.PlayOneShot(low);  // 0.6 s
    frame();
    Wait(0.2);
    source.PlayOneShot(high, 0.5f);  // starts while the first plays, at half volume
    frame();
    Wait(0.9);
    source.PlayOneShot(lowShort);  // two in the same frame
    source.PlayOneShot(highShort);
    frame();
    EXPECT_EQ(rt.System<AudioSystem>().backend().playingCount(), 2);
    Wait(0.6);
  }  // the device closes with the runtime and the driver finishes the file

  testsupport::WaveFile w;
  std::string error;
  ASSERT_TRUE(testsupport::ReadWaveFile(wav, w, &error)) << error;
  ASSERT_EQ(w.sampleRate, kRate);
  std::vector<float> lowTrack = Track(w.samples, 400), highTrack = Track(w.samples, 1000);
  std::vector<ToneRun> lows = Runs(lowTrack, kLevel);
  std::vector<ToneRun> highs = Runs(highTrack, kLevel * 0.5f);
  ASSERT_EQ(lows.size(), 2u);
  ASSERT_EQ(highs.size(), 2u);

  // Each is heard for its whole length (to a window), at its own level.
  EXPECT_NEAR(lows[0].length, 60, 1);
  EXPECT_NEAR(lows[0].level, kLevel, kLevel * 0.05f);
  EXPECT_NEAR(highs[0].length, 50, 1);
  EXPECT_NEAR(highs[0].level, kLevel * 0.5f, kLevel * 0.05f);
  // The second began about 0.2 s into the first, and the first played on through it.
  int offset = highs[0].first - lows[0].first;
  EXPECT_GE(offset, 15);
  EXPECT_LE(offset, 40);  // a busy machine may wake the test a little late
  EXPECT_GT(lows[0].first + lows[0].length, highs[0].first + 20);
  // The pair started together plays together, each in full.
  EXPECT_NEAR(lows[1].length, 30, 1);
  EXPECT_NEAR(highs[1].length, 30, 1);
  EXPECT_EQ(Onset(lowTrack, lows[1]), Onset(highTrack, highs[1]));
  EXPECT_NEAR(highs[1].level, kLevel, kLevel * 0.05f);
  std::remove(conf.c_str());
}

}  // namespace
