// Every clip the manager can play, and the music, exists under assets/sounds/ as a WAV file
// the mixer reads: 16-bit mono PCM, effects short enough to overlap, music long enough to loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/files.h"
#include "flow/sfx_manager.h"

namespace {

struct WavInfo {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  double seconds = 0;
};

uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The format and length of a PCM WAV file, walking its chunks; nullopt if it is not one.
std::optional<WavInfo> ReadWav(const std::string& path) {
  auto bytes = engine::files::ReadFile(path);
  if (!bytes || bytes->size() < 12 || bytes->compare(0, 4, "RIFF") || bytes->compare(8, 4, "WAVE"))
    return std::nullopt;
  const std::string& b = *bytes;
  WavInfo info;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const uint32_t size = Le(b, at + 4, 4);
    if (at + 8 + size > b.size()) return std::nullopt;
    if (id == "fmt " && size >= 16) {
      if (Le(b, at + 8, 2) != 1) return std::nullopt;  // PCM only
      info.channels = static_cast<int>(Le(b, at + 10, 2));
      info.rate = static_cast<int>(Le(b, at + 12, 4));
      info.bits = static_cast<int>(Le(b, at + 22, 2));
      haveFormat = info.channels > 0 && info.rate > 0 && info.bits > 0;
    } else if (id == "data" && haveFormat) {
      info.seconds = static_cast<double>(size) / (info.channels * info.bits / 8) / info.rate;
      return info;
    }
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

TEST(SfxAssets, EveryClipIsAShortMonoWav) {
  engine::Engine eng;
  auto* sfx = eng.CreateObject("SFXManager")->AddComponent<SFXManager>();
  for (const engine::AudioClip* clip : sfx->AllClips()) {
    auto wav = ReadWav(eng.resources.assetDir() + "/" + clip->path);
    ASSERT_TRUE(wav) << clip->path << " is missing or not a PCM WAV file";
    EXPECT_EQ(wav->channels, 1) << clip->name;
    EXPECT_EQ(wav->bits, 16) << clip->name;
    EXPECT_EQ(wav->rate, 44100) << clip->name;
    EXPECT_GE(wav->seconds, 0.05) << clip->name;
    EXPECT_LE(wav->seconds, 0.6) << clip->name;
  }
}

TEST(SfxAssets, TheMusicIsALongMonoLoop) {
  engine::Engine eng;
  auto* controller = eng.CreateObject("SoundController")->AddComponent<SoundController>();
  auto wav = ReadWav(eng.resources.assetDir() + "/" + controller->backGround.path);
  ASSERT_TRUE(wav) << controller->backGround.path;
  EXPECT_EQ(wav->channels, 1);
  EXPECT_GE(wav->seconds, 15.0);
  EXPECT_LE(wav->seconds, 40.0);
}

}  // namespace
