// Opening the sound device with a fallback to silence, loading clips on first use, and
// mapping source and listener volumes onto SDL_mixer's 0..128 scale.
#include "engine/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine::sdl {

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kChunkFrames = 1024;
// A cascade fires several different effects in one frame; eight voices cut some of them off.
constexpr int kVoices = 24;

int MixerVolume(float v) {
  if (!(v > 0)) return 0;
  if (v > 1) v = 1;
  return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

// Mix_OpenAudio tried once: true when the device is open.
bool TryOpen(bool& subsystem) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem = true;
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkFrames) == 0)
    return true;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem = false;
  return false;
}

// Mix_Init does not stack, so only the last back end to close may undo it.
int g_openMixers = 0;

}  // namespace

MixerAudio::MixerAudio() {
  open_ = TryOpen(audioSubsystem_);
  if (!open_) {
    // CI machines and Xvfb sessions have no sound card; the dummy driver still lets the
    // mixer run, so the same code paths are exercised there.
    Log(std::string("Sound: no sound device (") + SDL_GetError() + "); trying SDL's dummy driver");
    // Override, or an SDL_AUDIODRIVER naming the missing driver would win over the hint.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    open_ = TryOpen(audioSubsystem_);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // the driver is chosen; leave the setting as it was
    if (!open_) Log(std::string("Sound: cannot open audio (") + SDL_GetError() + "); silent");
  }
  if (!open_) return;
  ++g_openMixers;
  Mix_Init(MIX_INIT_OGG);  // WAV needs no decoder; a missing OGG decoder shows up per file
  Mix_AllocateChannels(kVoices);
  Mix_MasterVolume(MixerVolume(listenerVolume_));
}

MixerAudio::~MixerAudio() {
  if (&Audio() == this) SetAudioBackend(nullptr);
  if (!open_) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  if (music_) Mix_FreeMusic(music_);
  for (auto& [path, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  if (--g_openMixers == 0) Mix_Quit();
  if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MixerAudio::FullPath(const AudioClip& clip) const {
  std::string dir = Engine::exists() ? E().resources.assetDir() : std::string(CORAL_ASSET_DIR);
  return dir + "/" + clip.path;
}

Mix_Chunk* MixerAudio::Chunk(const AudioClip& clip) {
  if (!open_ || clip.empty()) return nullptr;
  const std::string path = FullPath(clip);
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;

  Mix_Chunk* chunk = nullptr;
  if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
    Sint64 size = SDL_RWsize(rw);
    if (size > kMaxClipFileBytes) {
      SDL_RWclose(rw);
      Log("Sound: " + path + " is too large for an effect (" + std::to_string(size) + " bytes)");
    } else {
      chunk = Mix_LoadWAV_RW(rw, 1);  // closes rw
      if (!chunk) Log("Sound: cannot read " + path + " (" + Mix_GetError() + ")");
    }
  } else {
    Log("Sound: missing " + path);
  }
  chunks_.emplace(path, chunk);  // a failure is remembered, so it is logged once
  return chunk;
}

bool MixerAudio::Preload(const AudioClip& clip) {
  return Chunk(clip) != nullptr;
}

size_t MixerAudio::loadedClips() const {
  size_t n = 0;
  for (auto& [path, chunk] : chunks_)
    if (chunk) ++n;
  return n;
}

void MixerAudio::PlayOneShot(const AudioClip& clip, float volume) {
  recorder_.PlayOneShot(clip, volume);
  Mix_Chunk* chunk = Chunk(clip);
  if (!chunk) return;
  int channel = Mix_PlayChannel(-1, chunk, 0);
  if (channel >= 0) Mix_Volume(channel, MixerVolume(volume));  // all voices busy: dropped
}

void MixerAudio::PlayMusic(const AudioClip& clip, bool loop, float volume) {
  recorder_.PlayMusic(clip, loop, volume);
  musicVolume_ = volume;
  if (!open_ || clip.empty()) return;
  const std::string path = FullPath(clip);
  if (path != musicPath_) {
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    musicPath_ = path;
    if (!badMusic_.count(path)) {
      music_ = Mix_LoadMUS(path.c_str());
      if (!music_) {
        Log("Sound: cannot play music " + path + " (" + Mix_GetError() + ")");
        badMusic_.insert(path);  // logged once; the track stays silent
      }
    }
  }
  if (!music_) return;
  ApplyMusicVolume();
  Mix_PlayMusic(music_, loop ? -1 : 0);
}

void MixerAudio::StopMusic() {
  recorder_.StopMusic();
  if (open_) Mix_HaltMusic();
}

void MixerAudio::SetMusicVolume(float volume) {
  recorder_.SetMusicVolume(volume);
  musicVolume_ = volume;
  ApplyMusicVolume();
}

void MixerAudio::SetListenerVolume(float volume) {
  recorder_.SetListenerVolume(volume);
  listenerVolume_ = volume;
  if (open_) Mix_MasterVolume(MixerVolume(volume));  // the effects' channels, not the music
}

void MixerAudio::PauseMusic(bool paused) {
  recorder_.PauseMusic(paused);
  if (!open_) return;
  if (paused)
    Mix_PauseMusic();
  else
    Mix_ResumeMusic();
}

void MixerAudio::ApplyMusicVolume() {
  if (open_) Mix_VolumeMusic(MixerVolume(musicVolume_));
}

}  // namespace engine::sdl
