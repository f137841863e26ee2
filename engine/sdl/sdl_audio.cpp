// Opening the sound device with a fallback to silence, loading clips on first use, and
// mapping source and listener volumes onto SDL_mixer's 0..128 scale.
#include "engine/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine::sdl {

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kChunkFrames = 1024;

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

MixerAudio::MixerAudio(When when) {
  if (when == When::Now) Open();
}

void MixerAudio::Open() {
  if (tried_) return;
  tried_ = true;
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
  int frequency = kFrequency, channels = kOutputChannels;
  Uint16 format = MIX_DEFAULT_FORMAT;
  Mix_QuerySpec(&frequency, &format, &channels);
  if (format == AUDIO_S16SYS) {
    // Effects do not go through SDL_mixer's channels, which clip on every voice added: we sum
    // them over the music in floats and limit the sum.
    deviceChannels_ = channels;
    effects_ = std::make_unique<EffectMixer>(channels, frequency);
    effects_->SetMasterVolume(listenerVolume_);
    Mix_AllocateChannels(0);
    Mix_SetPostMix(&MixerAudio::PostMix, this);
  } else {
    Log("Sound: the device is not 16-bit; effects are mixed without a limiter");
    Mix_AllocateChannels(24);
    Mix_MasterVolume(MixerVolume(listenerVolume_));
  }
  if (auto pending = std::move(pendingMusic_)) {
    StartMusic(pending->clip, pending->loop);
    if (pending->paused) Mix_PauseMusic();
  }
}

void MixerAudio::PostMix(void* self, unsigned char* stream, int bytes) {
  auto* me = static_cast<MixerAudio*>(self);
  if (!me->effects_ || me->effects_->voices() == 0) return;  // the music alone, untouched
  auto* samples = reinterpret_cast<Sint16*>(stream);
  const size_t n = static_cast<size_t>(bytes) / sizeof(Sint16);
  const size_t frames = n / static_cast<size_t>(me->deviceChannels_);
  std::vector<float>& mix = me->mixBuffer_;
  mix.resize(n);
  for (size_t i = 0; i < n; ++i) mix[i] = samples[i] / 32768.0f;
  me->effects_->Mix(mix.data(), frames);
  for (size_t i = 0; i < n; ++i)
    samples[i] =
        static_cast<Sint16>(std::lround(std::clamp(mix[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
}

size_t MixerAudio::playingEffects() const {
  if (!open_) return 0;
  SDL_LockAudio();
  size_t n = effects_ ? effects_->voices() : static_cast<size_t>(Mix_Playing(-1));
  SDL_UnlockAudio();
  return n;
}

MixerAudio::~MixerAudio() {
  if (&Audio() == this) SetAudioBackend(nullptr);
  if (!open_) return;
  Mix_SetPostMix(nullptr, nullptr);  // under the audio lock: no mix runs past this line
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
  if (effects_) {
    const size_t frames = chunk->alen / (sizeof(Sint16) * static_cast<size_t>(deviceChannels_));
    SDL_LockAudio();
    effects_->Start(clip.path, reinterpret_cast<const int16_t*>(chunk->abuf), frames,
                    deviceChannels_,
                    volume);  // a voice cap may drop it
    SDL_UnlockAudio();
    return;
  }
  int channel = Mix_PlayChannel(-1, chunk, 0);
  if (channel >= 0) Mix_Volume(channel, MixerVolume(volume));  // all voices busy: dropped
}

void MixerAudio::PlayMusic(const AudioClip& clip, bool loop, float volume) {
  recorder_.PlayMusic(clip, loop, volume);
  musicVolume_ = volume;
  if (!tried_) {
    pendingMusic_ = std::make_unique<PendingMusic>(PendingMusic{clip, loop, false});
    return;
  }
  StartMusic(clip, loop);
}

void MixerAudio::StartMusic(const AudioClip& clip, bool loop) {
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
  pendingMusic_.reset();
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
  if (!open_) return;
  if (effects_) {
    SDL_LockAudio();
    effects_->SetMasterVolume(volume);  // the effects, not the music
    SDL_UnlockAudio();
  } else {
    Mix_MasterVolume(MixerVolume(volume));
  }
}

void MixerAudio::PauseMusic(bool paused) {
  recorder_.PauseMusic(paused);
  if (pendingMusic_) pendingMusic_->paused = paused;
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
