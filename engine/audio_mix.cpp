// Voice caps, effect levels and the peak limiter, and the WAV reader the offline renders use.
#include "engine/audio_mix.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Reads a little-endian number from its highest byte down: the bytes 44 AC (hex) give 0xAC44 =
// 44100. The caller must make sure that all the bytes lie inside `b`.
uint32_t Le(std::string_view b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return v;
}

}  // namespace

std::optional<Pcm> ReadWavPcm(std::string_view b) {
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
  Pcm pcm;
  int bits = 0;
  // Walks the chunks, each an 8-byte header (id and size) followed by its body; ids not handled
  // here are skipped.
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string_view id = b.substr(at, 4);
    const size_t size = Le(b, at + 4, 4);
    // Compares with what is left after the header; the loop condition keeps that subtraction from
    // going below zero.
    if (size > b.size() - at - 8) return std::nullopt;
    if (id == "fmt " && size >= 16) {
      if (Le(b, at + 8, 2) != 1) return std::nullopt;  // PCM only
      pcm.channels = static_cast<int>(Le(b, at + 10, 2));
      pcm.rate = static_cast<int>(Le(b, at + 12, 4));
      bits = static_cast<int>(Le(b, at + 22, 2));
    } else if (id == "data") {
      // `bits` stays 0 until a format chunk has been read, so a data chunk that comes first is
      // refused.
      if (bits != 16 || pcm.channels < 1 || pcm.rate < 1) return std::nullopt;
      pcm.samples.resize(size / 2);
      for (size_t i = 0; i < pcm.samples.size(); ++i)
        pcm.samples[i] = static_cast<int16_t>(Le(b, at + 8 + 2 * i, 2));
      // Drops an incomplete last frame: 5 stereo samples become 4.
      pcm.samples.resize(pcm.samples.size() -
                         pcm.samples.size() % static_cast<size_t>(pcm.channels));
      return pcm;
    }
    // Chunk bodies are padded to an even length: a size of 5 moves on by 14 bytes.
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

EffectMixer::EffectMixer(int channels, int rate, MixRules rules)
    : channels_(std::max(1, channels)), rate_(std::max(1, rate)), rules_(rules) {
  // The share of the remaining gap to full gain that is closed per frame. At 0.15 s and 48000 Hz
  // that is 1 - exp(-1/7200), about 0.00014, so after 0.15 s some 37% of the gap is left. The
  // lower bound avoids a division by zero.
  release_ = 1.0f - std::exp(-1.0f /
                             (std::max(0.001f, rules_.releaseSeconds) * static_cast<float>(rate_)));
}

bool EffectMixer::Start(std::string_view clip, const int16_t* samples, size_t frames, int channels,
                        float volume) {
  // Refusing zero frames also keeps the rule that every voice in the list has something left to
  // play.
  if (!samples || frames == 0 || !(volume > 0)) return false;
  if (channels != 1 && channels != channels_) return false;
  if (static_cast<int>(voices_.size()) >= rules_.maxVoices) return false;
  // Voices are counted by clip name, and a voice keeps its place until the Mix call that plays its
  // last frame.
  const auto same =
      std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.clip == clip; });
  if (same >= rules_.maxVoicesPerClip) return false;
  // The pointer is kept, not the samples. A volume of 0.8 with an effect gain of 0.5 gives a voice
  // gain of 0.4.
  voices_.push_back({std::string(clip), samples, frames, channels, 0,
                     std::min(volume, 1.0f) * rules_.effectGain});
  return true;
}

void EffectMixer::Mix(float* out, size_t frames) {
  constexpr float kScale = 1.0f / 32768.0f;
  const size_t ch = static_cast<size_t>(channels_);
  for (Voice& v : voices_) {
    const float g = v.gain * master_ * kScale;
    // A voice shorter than this block adds only the frames it has left.
    const size_t n = std::min(frames, v.frames - v.at);
    const int16_t* s = v.samples + v.at * static_cast<size_t>(v.channels);
    // Mono goes equally to every output channel; otherwise the layouts match and samples add one
    // to one.
    if (v.channels == 1) {
      for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < ch; ++c) out[i * ch + c] += g * s[i];
    } else {
      for (size_t i = 0; i < n * ch; ++i) out[i] += g * s[i];
    }
    v.at += n;
  }
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [](const Voice& v) { return v.at >= v.frames; }),
                voices_.end());
  if (!rules_.limiter) return;
  // Instant attack, so no frame leaves above the ceiling; a smooth release, so the level
  // comes back without pumping on every transient.
  for (size_t i = 0; i < frames; ++i) {
    // One gain for the whole frame, set by its loudest channel, keeps the balance between
    // channels.
    float peak = 0;
    for (size_t c = 0; c < ch; ++c) peak = std::max(peak, std::fabs(out[i * ch + c]));
    // Release comes before the check, so the raised gain is itself tested. With a ceiling of
    // 0.891, a peak of 1.782 pulls the gain down to 0.5.
    limiterGain_ += (1.0f - limiterGain_) * release_;
    if (peak * limiterGain_ > rules_.ceiling) limiterGain_ = rules_.ceiling / peak;
    if (limiterGain_ < 1.0f)
      for (size_t c = 0; c < ch; ++c) out[i * ch + c] *= limiterGain_;
  }
}

void EffectMixer::Stop() {
  // The limiter gain is left as it is and goes on recovering in later Mix calls.
  voices_.clear();
}

MixLevel MeasureMix(const std::vector<float>& interleaved, int channels, int rate) {
  MixLevel level;
  const size_t ch = static_cast<size_t>(std::max(1, channels));
  size_t loudFrames = 0;
  for (size_t i = 0; i + ch <= interleaved.size(); i += ch) {
    bool loud = false;
    for (size_t c = 0; c < ch; ++c) {
      const float a = std::fabs(interleaved[i + c]);
      level.peak = std::max(level.peak, a);
      // `clipped` counts samples and `loudFrames` counts frames: a stereo frame with both channels
      // over adds 2 to one and 1 to the other.
      if (a >= 1.0f) {
        ++level.clipped;
        loud = true;
      }
    }
    loudFrames += loud;
  }
  level.loudSeconds = static_cast<double>(loudFrames) / std::max(1, rate);
  return level;
}

}  // namespace engine
