// Sound: clips, the back-end interface with its silent recording back end, audio sources and
// the listener's global volume. The SDL_mixer back end lives in engine/sdl/sdl_audio.h.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {

// A sound file below the assets folder, e.g. {"tap", "sounds/tap.ogg"} (Ogg Vorbis or WAV).
struct AudioClip {
  std::string name;
  std::string path;
  bool empty() const { return path.empty(); }
};

// One thing the game asked the sound system to do, stamped with game time.
struct AudioRequest {
  double t = 0;
  // "oneshot", "music", "music_stop", "music_volume", "music_pause", "music_resume",
  // "listener_volume"
  std::string kind;
  std::string clip;  // clip name ("" for stop and volume changes)
  float volume = 1;
};

class RecordingAudio;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Fire and forget; any number may overlap.
  virtual void PlayOneShot(const AudioClip& clip, float volume) = 0;
  // The single music track: a new PlayMusic replaces whatever played before.
  virtual void PlayMusic(const AudioClip& clip, bool loop, float volume) = 0;
  virtual void StopMusic() = 0;
  virtual void SetMusicVolume(float volume) = 0;
  // Holds the music track where it is (the app went to the background) or lets it go on.
  virtual void PauseMusic(bool paused) = 0;
  // Scales the effects. The music has a switch of its own, so the listener leaves it alone:
  // with effects off the music still plays when its switch is on.
  virtual void SetListenerVolume(float volume) = 0;
  // The log of requests this back end keeps, if it keeps one.
  virtual RecordingAudio* recorder() { return nullptr; }
};

// Plays nothing and remembers every request, so tests and the simulator can see which sound
// was asked for when. Keeps at most kMaxRequests; later ones are only counted.
class RecordingAudio : public AudioBackend {
 public:
  static constexpr size_t kMaxRequests = size_t{1} << 16;

  void PlayOneShot(const AudioClip& clip, float volume) override;
  void PlayMusic(const AudioClip& clip, bool loop, float volume) override;
  void StopMusic() override;
  void SetMusicVolume(float volume) override;
  void PauseMusic(bool paused) override;
  void SetListenerVolume(float volume) override;
  RecordingAudio* recorder() override { return this; }

  const std::vector<AudioRequest>& requests() const { return requests_; }
  size_t dropped() const { return dropped_; }
  void Clear();
  // Told of each request as it is made (also of those beyond the cap).
  std::function<void(const AudioRequest&)> onRequest;

 private:
  void Record(const char* kind, const std::string& clip, float volume);
  std::vector<AudioRequest> requests_;
  size_t dropped_ = 0;
};

// The process-wide back end. Not owned: whoever sets one keeps it alive until it is replaced;
// nullptr goes back to the built-in silent recorder. The listener volume carries over.
void SetAudioBackend(AudioBackend* backend);
AudioBackend& Audio();
// The request log of the current back end (nullptr if it keeps none).
RecordingAudio* AudioRecorder();
// The built-in silent recorder (the back end when none is set).
RecordingAudio& SilentAudio();

// What the music track is doing, as the game last asked: the clip ("" when none plays), its
// volume, and whether it is held because the app is in the background.
struct MusicTrack {
  std::string clip;
  float volume = 0;
  bool paused = false;
  bool audible() const { return !clip.empty() && volume > 0 && !paused; }
};
MusicTrack CurrentMusic();

// The global listener volume, 0..1 (1 at start).
struct AudioListener {
  static float volume();
  static void SetVolume(float volume);
};

// Plays clips through the current back end. Play() puts `clip` on the music track (the source
// that played last owns it); PlayOneShot() fires an effect over whatever else is playing.
class AudioSource : public Component {
 public:
  AudioClip clip;
  bool loop = false;

  float volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1; also changes a track already playing
  void Play();
  void Stop();
  void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1);
  bool isPlaying() const;

  // The music track stops where it is while the app is in the background.
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  float volume_ = 1;
};

}  // namespace engine
