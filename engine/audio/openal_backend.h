#pragma once
// Sound through OpenAL: OpenAL Soft on the desktop, Emscripten's OpenAL (Web Audio) in the
// browser. Clips become static buffers the first time they play; one-shots go to a pool of
// plain sources (voices) that grows up to kMaxVoices, after which the oldest sound gives way.
// The one-shots of a frame start together at the end of the frame (AudioSystem calls Update),
// so two sounds played in one frame begin on the same sample.
//
// Install it on the runtime at start, falling back to silence where there is no device:
//
//   std::string why;
//   if (auto audio = engine::CreateOpenALBackend(&why)) {
//     rt.System<engine::AudioSystem>().SetBackend(std::move(audio));
//   } else {
//     engine::Log::Warning("No sound: " + why);
//   }
//
// Browsers start Web Audio suspended until a user gesture: call ResumeAudioAfterGesture() from
// the touchend and mouseup handlers of every tap (a touchstart does not count as a gesture).
// While the page or app is hidden, pause the device with AudioSystem::SetPaused(true).

#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace engine {

constexpr int kMaxVoices = 32;

// nullptr, with the reason in `error`, when no device can be opened.
std::unique_ptr<AudioBackend> CreateOpenALBackend(std::string* error = nullptr);

// Browser: resumes every Web Audio context that is not running (call from a user gesture).
// Desktop: does nothing.
void ResumeAudioAfterGesture();

}  // namespace engine
