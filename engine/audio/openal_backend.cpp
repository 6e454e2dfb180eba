#include "engine/audio/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#endif
#ifdef __EMSCRIPTEN__

// The pause extension of Emscripten's OpenAL, which has it built in.
extern "C" void emscripten_alcDevicePauseSOFT(ALCdevice* device);
extern "C" void emscripten_alcDeviceResumeSOFT(ALCdevice* device);
#endif

namespace engine {

namespace {

using PauseFn = void (*)(ALCdevice*);

// While a device is looked for, what OpenAL Soft and the system's sound layer below it (ALSA)
// print of their own goes nowhere: without a sound card that is some nine lines of their errors
// before the game's one line that says there is no sound. Someone who asks the library for its
// messages (ALSOFT_LOGLEVEL in the environment) sees them all as before.
class LibraryMessagesHeld {
 public:
  LibraryMessagesHeld() {
#ifndef __EMSCRIPTEN__
    if (std::getenv("ALSOFT_LOGLEVEL")) return;
    std::fflush(stderr);
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0 && dup2(nowhere, STDERR_FILENO) >= 0) {
      close(nowhere);
      return;
    }
    if (nowhere >= 0) close(nowhere);
    if (saved_ >= 0) close(saved_);
    saved_ = -1;
#endif
  }
  ~LibraryMessagesHeld() {
#ifndef __EMSCRIPTEN__
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
#endif
  }
  LibraryMessagesHeld(const LibraryMessagesHeld&) = delete;
  LibraryMessagesHeld& operator=(const LibraryMessagesHeld&) = delete;

 private:
  int saved_ = -1;
};

class OpenALBackend : public AudioBackend {
 public:
  ~OpenALBackend() override;
  bool Open(std::string* error);

  const char* name() const override { return "openal"; }
  void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) override;
  // Starts the sounds of this frame together (one call, so they begin on the same sample).
  void Update() override;
  void SetPaused(bool paused) override;
  int playingCount() const override;

 private:
  struct Voice {
    ALuint source = 0;
    uint64_t startedAt = 0;  // order of starts, to find the oldest
    bool pending = false;    // loaded, starts at the end of the frame
  };
  struct Buffer {
    ALuint buffer = 0;
    std::shared_ptr<const AudioClip> clip;  // kept alive while its buffer exists
  };
  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip);
  Voice* FreeVoice();
  static bool Playing(ALuint source);

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  PauseFn pause_ = nullptr;
  PauseFn resume_ = nullptr;
  std::vector<Voice> voices_;
  std::map<uint64_t, Buffer> buffers_;
  std::vector<ALuint> toStart_;
  uint64_t starts_ = 0;
};

bool OpenALBackend::Open(std::string* error) {
  {
    LibraryMessagesHeld quiet;
    device_ = alcOpenDevice(nullptr);
    if (device_) {
      context_ = alcCreateContext(device_, nullptr);
      if (context_ && !alcMakeContextCurrent(context_)) {
        alcDestroyContext(context_);
        context_ = nullptr;
      }
    }
  }
  if (!device_) {
    if (error) {
      *error = "no sound device could be opened";
#ifndef __EMSCRIPTEN__
      if (!std::getenv("ALSOFT_LOGLEVEL")) *error += " (ALSOFT_LOGLEVEL=3 shows why)";
#endif
    }
    return false;
  }
  if (!context_) {
    if (error) *error = "the sound device refused a context";
    return false;
  }
  if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) {
#ifdef __EMSCRIPTEN__
    // Asked for by name, they would bring every function of the browser's OpenAL into the build
    // (its table of names), recording from a microphone and all.
    pause_ = emscripten_alcDevicePauseSOFT;
    resume_ = emscripten_alcDeviceResumeSOFT;
#else
    pause_ = reinterpret_cast<PauseFn>(alcGetProcAddress(device_, "alcDevicePauseSOFT"));
    resume_ = reinterpret_cast<PauseFn>(alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
#endif
  }
  // One-shots are heard as they are: no distance, no panning.
  alDistanceModel(AL_NONE);
  alListenerf(AL_GAIN, 1.0f);
  alGetError();
  return true;
}

OpenALBackend::~OpenALBackend() {
  if (context_) {
    for (Voice& v : voices_) {
      alSourceStop(v.source);
      alDeleteSources(1, &v.source);
    }
    for (auto& [id, b] : buffers_) alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
  }
  if (device_) alcCloseDevice(device_);
}

ALuint OpenALBackend::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
  auto it = buffers_.find(clip->id());
  if (it != buffers_.end()) return it->second.buffer;
  std::vector<int16_t> pcm(clip->samples().size());
  for (size_t i = 0; i < pcm.size(); ++i) {
    pcm[i] = int16_t(std::lround(std::clamp(clip->samples()[i], -1.0f, 1.0f) * 32767.0f));
  }
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)),
               ALsizei(clip->sampleRate()));
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    Log::Error("Sound clip " + clip->name() + " could not be loaded into the device");
    return 0;
  }
  buffers_[clip->id()] = {buffer, clip};
  return buffer;
}

bool OpenALBackend::Playing(ALuint source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || state == AL_PAUSED;
}

OpenALBackend::Voice* OpenALBackend::FreeVoice() {
  for (Voice& v : voices_) {
    if (!v.pending && !Playing(v.source)) return &v;
  }
  if (int(voices_.size()) < kMaxVoices) {
    Voice v;
    alGenSources(1, &v.source);
    if (alGetError() == AL_NO_ERROR) {
      alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
      alSourcei(v.source, AL_LOOPING, AL_FALSE);
      voices_.push_back(v);
      return &voices_.back();
    }
    if (voices_.empty()) return nullptr;
  }
  // Every voice is busy: the sound that started first gives way (never one of this frame's).
  Voice* oldest = nullptr;
  for (Voice& v : voices_) {
    if (!v.pending && (!oldest || v.startedAt < oldest->startedAt)) oldest = &v;
  }
  return oldest;
}

void OpenALBackend::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) {
  if (!clip || clip->sampleCount() == 0) return;
  ALuint buffer = BufferFor(clip);
  if (!buffer) return;
  Voice* v = FreeVoice();
  if (!v) return;
  alSourceStop(v->source);
  alSourcei(v->source, AL_BUFFER, ALint(buffer));
  alSourcef(v->source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
  v->pending = true;
  v->startedAt = ++starts_;
  toStart_.push_back(v->source);
  alGetError();
}

void OpenALBackend::Update() {
  if (toStart_.empty()) return;
#ifdef __EMSCRIPTEN__
  // Emscripten's alSourcePlayv passes each source on by its number where the source itself is
  // wanted, and throws: no sound would ever start. Started one by one in one go, they begin
  // together all the same (the page's audio clock does not move while a frame runs).
  for (ALuint source : toStart_) alSourcePlay(source);
#else
  alSourcePlayv(ALsizei(toStart_.size()), toStart_.data());
#endif
  alGetError();
  toStart_.clear();
  for (Voice& v : voices_) v.pending = false;
}

void OpenALBackend::SetPaused(bool paused) {
  PauseFn fn = paused ? pause_ : resume_;
  if (fn) fn(device_);
}

int OpenALBackend::playingCount() const {
  int n = 0;
  for (const Voice& v : voices_) n += (v.pending || Playing(v.source)) ? 1 : 0;
  return n;
}

}  // namespace

std::unique_ptr<AudioBackend> CreateOpenALBackend(std::string* error) {
  auto b = std::make_unique<OpenALBackend>();
  if (!b->Open(error)) return nullptr;
  return b;
}

void ResumeAudioAfterGesture() {
#ifdef __EMSCRIPTEN__
  // Emscripten's OpenAL keeps its Web Audio contexts in AL.contexts and tries to resume them
  // only once; a suspended context (start-up, or an app switch on iOS) resumes here.
  EM_ASM({
    if (typeof AL == = 'undefined' || !AL.contexts || AL.paused) return;
    for (var id in AL.contexts) {
      var c = AL.contexts[id];
      if (c&& c.audioCtx&& c.audioCtx.state != = 'running') c.audioCtx.resume();
    }
  });
#endif
}

}  // namespace engine
