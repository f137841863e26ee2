// The SDL_mixer sound back end: music as one streamed track, effects as cached chunks mixed
// over it by our own EffectMixer (voice caps, effect level, limiter) so a burst of effects
// never clips. Without a sound device it stays silent; it records every request either way.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <memory>
#include <vector>

#include "engine/audio.h"
#include "engine/audio_mix.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine::sdl {

class MixerAudio : public AudioBackend {
 public:
  // Opens the default sound device (44100 Hz stereo); when that fails, SDL's dummy driver;
  // when that fails too, plays nothing. Each outcome other than success is logged once.
  // With Open::Later nothing is opened until Open() is called: finding a sound device can take
  // a tenth of a second, which the window spends showing its first frame instead. Until then
  // effects are silent and the music asked for starts once the device is open.
  enum class When { Now, Later };
  explicit MixerAudio(When when = When::Now);
  // Opens the device now if it was left for later (once; later calls do nothing).
  void Open();
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  bool open() const { return open_; }

  void PlayOneShot(const AudioClip& clip, float volume) override;
  void PlayMusic(const AudioClip& clip, bool loop, float volume) override;
  void StopMusic() override;
  void SetMusicVolume(float volume) override;
  void PauseMusic(bool paused) override;
  void SetListenerVolume(float volume) override;
  RecordingAudio* recorder() override { return &recorder_; }

  // Loads the clip now rather than on its first play; false when it cannot be played (no
  // device, missing or unreadable file: logged once per file).
  bool Preload(const AudioClip& clip);
  size_t loadedClips() const;

  // Effects larger than this are refused rather than decoded into memory.
  static constexpr long long kMaxClipFileBytes = 16ll << 20;

  // Effects sounding now (0 without a device).
  size_t playingEffects() const;

 private:
  static void PostMix(void* self, unsigned char* stream, int bytes);
  std::string FullPath(const AudioClip& clip) const;
  Mix_Chunk* Chunk(const AudioClip& clip);
  void ApplyMusicVolume();
  void StartMusic(const AudioClip& clip, bool loop);  // the track itself, not recorded

  RecordingAudio recorder_;
  bool open_ = false;
  bool tried_ = false;  // the device has been looked for (open_ says whether it was found)
  struct PendingMusic {
    AudioClip clip;
    bool loop = false;
    bool paused = false;
  };
  std::unique_ptr<PendingMusic> pendingMusic_;  // asked for before the device was looked for
  bool audioSubsystem_ = false;  // we hold a reference on SDL's audio subsystem
  std::unordered_map<std::string, Mix_Chunk*> chunks_;  // by full path; nullptr: failed
  std::unordered_set<std::string> badMusic_;            // music files that failed to load
  Mix_Music* music_ = nullptr;
  std::string musicPath_;
  float musicVolume_ = 1;
  float listenerVolume_ = 1;
  std::unique_ptr<EffectMixer> effects_;  // touched by the audio thread: under SDL's audio lock
  std::vector<float> mixBuffer_;
  int deviceChannels_ = 2;
};

}  // namespace engine::sdl
