// The effect mixer's rules: effects at their level, voice caps in all and per clip, and a
// limiter that keeps any sum under its ceiling and gives the level back afterwards.
#include "engine/audio_mix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int16_t> Square(size_t frames, int16_t level) {
  std::vector<int16_t> s(frames);
  for (size_t i = 0; i < frames; ++i) s[i] = (i / 20) % 2 ? level : static_cast<int16_t>(-level);
  return s;
}

TEST(AudioMix, EffectsSoundAtTheirLevelAndEndByThemselves) {
  engine::EffectMixer mixer(2, 1000, {});
  const auto clip = Square(100, 16384);  // half scale
  ASSERT_TRUE(mixer.Start("a", clip.data(), clip.size(), 1, 1.0f));
  std::vector<float> out(2 * 200, 0.0f);
  mixer.Mix(out.data(), 200);
  EXPECT_FLOAT_EQ(out[0], -0.25f);  // half scale at the effect level of 0.5, on both sides
  EXPECT_FLOAT_EQ(out[1], -0.25f);
  EXPECT_FLOAT_EQ(out[2 * 150], 0.0f);  // over after its 100 frames
  EXPECT_EQ(mixer.voices(), 0u);
}

TEST(AudioMix, VoiceCapsDropNewEffectsInAllAndOfOneClip) {
  engine::MixRules rules;
  rules.maxVoices = 3;
  rules.maxVoicesPerClip = 2;
  engine::EffectMixer mixer(1, 1000, rules);
  const auto clip = Square(100, 1000);
  EXPECT_TRUE(mixer.Start("crush", clip.data(), clip.size(), 1, 1));
  EXPECT_TRUE(mixer.Start("crush", clip.data(), clip.size(), 1, 1));
  EXPECT_FALSE(mixer.Start("crush", clip.data(), clip.size(), 1, 1));
  EXPECT_TRUE(mixer.Start("bomb", clip.data(), clip.size(), 1, 1));
  EXPECT_FALSE(mixer.Start("drop", clip.data(), clip.size(), 1, 1));
  EXPECT_FALSE(mixer.Start("drop", clip.data(), clip.size(), 1, 0));  // silent: not started
  std::vector<float> out(100);
  mixer.Mix(out.data(), 100);
  EXPECT_TRUE(mixer.Start("drop", clip.data(), clip.size(), 1, 1));  // room again
}

TEST(AudioMix, TheLimiterHoldsAnySumUnderItsCeilingAndRecovers) {
  engine::MixRules rules;
  rules.effectGain = 1.0f;
  engine::EffectMixer mixer(1, 1000, rules);
  const auto loud = Square(200, 32767);
  for (const char* name : {"a", "b", "c", "d"}) {
    mixer.Start(name, loud.data(), loud.size(), 1, 1);
    mixer.Start(name, loud.data(), loud.size(), 1, 1);
  }
  std::vector<float> out(1200, 0.5f);  // the music already in the buffer counts too
  mixer.Mix(out.data(), out.size());
  const engine::MixLevel level = engine::MeasureMix(out, 1, 1000);
  EXPECT_LE(level.peak, rules.ceiling + 1e-6f);
  EXPECT_EQ(level.clipped, 0u);
  // A second after the burst, the music is back at its own level.
  EXPECT_NEAR(out.back(), 0.5f, 0.01f);
}

TEST(AudioMix, WavReaderTakesSixteenBitPcmOnly) {
  auto wav = [](uint16_t format, uint16_t bits) {
    std::string b = "RIFF____WAVEfmt ";
    auto le = [&b](uint32_t v, int n) {
      for (int i = 0; i < n; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    le(16, 4);
    le(format, 2);
    le(1, 2);
    le(44100, 4);
    le(88200, 4);
    le(2, 2);
    le(bits, 2);
    b += "data";
    le(4, 4);
    le(0x7fff, 2);
    le(0x8000, 2);
    return b;
  };
  auto pcm = engine::ReadWavPcm(wav(1, 16));
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->samples, (std::vector<int16_t>{32767, -32768}));
  EXPECT_FALSE(engine::ReadWavPcm(wav(3, 32)));  // float
  EXPECT_FALSE(engine::ReadWavPcm(wav(1, 8)));
  std::string truncated = wav(1, 16);
  truncated.resize(truncated.size() - 3);
  EXPECT_FALSE(engine::ReadWavPcm(truncated));
  EXPECT_FALSE(engine::ReadWavPcm("not a sound"));
}

}  // namespace
