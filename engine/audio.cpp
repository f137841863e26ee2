// The recording back end, the current back end and listener volume, and audio sources.
#include "engine/audio.h"

#include "engine/engine.h"

namespace engine {

namespace {

// NaN and anything below zero is silence.
float Clamp01(float v) {
  // Written as a negation because every comparison with NaN is false; `v <= 0` would let it
  // through.
  if (!(v > 0)) return 0;
  return v > 1 ? 1 : v;
}

double Now() {
  // Sound can be requested before an engine exists; such requests are stamped 0.
  return Engine::exists() ? static_cast<double>(Time()) : 0.0;
}

thread_local AudioBackend* g_backend = nullptr;
thread_local float g_listenerVolume = 1;
thread_local Ref<AudioSource> g_musicOwner;  // the source whose clip is on the music track
// Belongs to the track rather than to a source, so it carries over when another source takes the
// track while the app is paused.
thread_local bool g_musicPaused = false;

}  // namespace

// ---------------------------------------------------------------- recording back end

void RecordingAudio::Record(const char* kind, const std::string& clip, float volume) {
  AudioRequest r{Now(), kind, clip, volume};
  if (requests_.size() < kMaxRequests)
    requests_.push_back(r);
  else
    ++dropped_;
  // Runs after the request is stored or counted, so a callback that reads the log already finds it
  // there.
  if (onRequest) onRequest(r);
}

void RecordingAudio::PlayOneShot(const AudioClip& clip, float volume) {
  Record("oneshot", clip.name, volume);
}
void RecordingAudio::PlayMusic(const AudioClip& clip, bool /*loop*/, float volume) {
  Record("music", clip.name, volume);
}
void RecordingAudio::StopMusic() {
  Record("music_stop", "", 0);
}
void RecordingAudio::SetMusicVolume(float volume) {
  Record("music_volume", "", volume);
}
void RecordingAudio::PauseMusic(bool paused) {
  Record(paused ? "music_pause" : "music_resume", "", 0);
}
void RecordingAudio::SetListenerVolume(float volume) {
  Record("listener_volume", "", volume);
}

void RecordingAudio::Clear() {
  requests_.clear();
  dropped_ = 0;
}

// ---------------------------------------------------------------- current back end

RecordingAudio& SilentAudio() {
  static thread_local RecordingAudio silent;
  return silent;
}

AudioBackend& Audio() {
  return g_backend ? *g_backend : SilentAudio();
}

void SetAudioBackend(AudioBackend* backend) {
  g_backend = backend;
  g_musicOwner.reset();  // the new back end has no track playing
  g_musicPaused = false;
  // A back end is taken to start at full volume, so only a different level is passed on.
  if (g_listenerVolume != 1) Audio().SetListenerVolume(g_listenerVolume);
}

RecordingAudio* AudioRecorder() {
  return Audio().recorder();
}

MusicTrack CurrentMusic() {
  MusicTrack track;
  if (AudioSource* owner = g_musicOwner.get()) {
    track.clip = owner->clip.name;
    track.volume = owner->volume();
    track.paused = g_musicPaused;
  }
  return track;
}

float AudioListener::volume() {
  return g_listenerVolume;
}

void AudioListener::SetVolume(float volume) {
  g_listenerVolume = Clamp01(volume);
  Audio().SetListenerVolume(g_listenerVolume);
}

// ---------------------------------------------------------------- sources

void AudioSource::SetVolume(float volume) {
  volume_ = Clamp01(volume);
  // Only the owner of the track may change its level; for other sources the new volume waits for
  // their next Play or PlayOneShot.
  if (isPlaying()) Audio().SetMusicVolume(volume_);
}

void AudioSource::Play() {
  // An empty clip leaves the current track and its owner untouched.
  if (clip.empty()) return;
  // Taking ownership makes isPlaying() false for the previous source, so its later Stop or
  // OnDestroy cannot end this new track.
  g_musicOwner = Ref<AudioSource>(this);
  Audio().PlayMusic(clip, loop, volume_);
  if (g_musicPaused) Audio().PauseMusic(true);  // started in the background: wait for the return
}

void AudioSource::Stop() {
  if (!isPlaying()) return;
  g_musicOwner.reset();
  // Without this the next Play would start held.
  g_musicPaused = false;
  Audio().StopMusic();
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
  if (oneShot.empty()) return;
  // The scale can only lower the source's own volume: 0.5 with a scale of 0.5 gives 0.25, and a
  // scale of 3 counts as 1. The listener volume is not included here, as the back end gets it
  // separately.
  Audio().PlayOneShot(oneShot, volume_ * Clamp01(volumeScale));
}

bool AudioSource::isPlaying() const {
  // Tells who owns the track, not whether it can be heard: a paused track still counts, and so
  // does a clip that has run to its end.
  return g_musicOwner.get() == this;
}

void AudioSource::OnApplicationPause(bool paused) {
  // Every active component gets this call, but only the owner passes it on, and a repeat of the
  // current state is ignored.
  if (!isPlaying() || g_musicPaused == paused) return;
  g_musicPaused = paused;
  Audio().PauseMusic(paused);
}

void AudioSource::OnDestroy() {
  // Does nothing unless this source owns the track.
  Stop();
}

}  // namespace engine
