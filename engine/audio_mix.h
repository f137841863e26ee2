// Mixing effects with headroom: how many voices may sound (in all, and of one clip), the level
// of each, and a peak limiter on the sum. The sound back end mixes with it, and a test or a
// bench can render a game's sound requests offline through exactly the same rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct MixRules {
  float effectGain = 0.5f;   // each effect's level in the mix: room for a few at once
  int maxVoices = 24;        // a new effect beyond these is dropped
  int maxVoicesPerClip = 2;  // more of the same clip adds loudness, not news
  bool limiter = true;
  float ceiling = 0.891f;  // the limiter's ceiling, -1 dB below full scale
  float releaseSeconds = 0.15f;

  // How effects were mixed before: every effect at full level, no cap per clip, no limiter;
  // the sum clips at full scale.
  static MixRules Unguarded() { return {1.0f, 24, 1 << 20, false, 1.0f, 0.15f}; }
};

// 16-bit PCM, interleaved.
struct Pcm {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;
  size_t frames() const {
    return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
  }
};
// A 16-bit PCM WAV file's samples; nullopt for anything else.
std::optional<Pcm> ReadWavPcm(std::string_view bytes);

class EffectMixer {
 public:
  EffectMixer(int channels, int rate, MixRules rules = {});

  // Starts an effect: `frames` frames of `channels` (1 or the mixer's) 16-bit samples that
  // stay valid while it sounds. False when a voice cap drops it.
  bool Start(std::string_view clip, const int16_t* samples, size_t frames, int channels,
             float volume);
  // Adds every sounding effect into `out` (interleaved, full scale 1.0, possibly already
  // holding the music), then limits the sum. Finished effects are let go.
  void Mix(float* out, size_t frames);
  void Stop();  // silences every effect at once

  void SetMasterVolume(float volume) { master_ = volume; }
  size_t voices() const { return voices_.size(); }
  int channels() const { return channels_; }
  const MixRules& rules() const { return rules_; }

 private:
  struct Voice {
    std::string clip;
    const int16_t* samples;
    size_t frames;
    int channels;
    size_t at = 0;
    float gain;
  };
  int channels_;
  int rate_;
  MixRules rules_;
  float master_ = 1;
  float limiterGain_ = 1;
  float release_;  // per frame, towards unity gain
  std::vector<Voice> voices_;
};

// The peak of a mix and how much of it went over full scale.
struct MixLevel {
  float peak = 0;          // largest absolute sample of the sum, 1.0 = full scale
  size_t clipped = 0;      // samples at or beyond full scale
  double loudSeconds = 0;  // time during which the sum was at or beyond full scale
};
MixLevel MeasureMix(const std::vector<float>& interleaved, int channels, int rate);

}  // namespace engine
