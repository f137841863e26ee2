// Every clip the manager can play exists under assets/sounds/ as a WAV file the mixer reads
// (16-bit mono PCM, short enough to overlap), and the music as a long, small Ogg Vorbis loop.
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

// Channels, sample rate and length of an Ogg Vorbis file, from its identification header and
// the granule position (samples so far) of its last page; nullopt if it is not one.
std::optional<WavInfo> ReadOggVorbis(const std::string& path) {
  auto bytes = engine::files::ReadFile(path);
  if (!bytes || bytes->compare(0, 4, "OggS")) return std::nullopt;
  const std::string& b = *bytes;
  const size_t id = b.find("\x01vorbis");
  const size_t last = b.rfind("OggS");
  if (id == std::string::npos || id + 16 > b.size() || last + 14 > b.size()) return std::nullopt;
  WavInfo info;
  info.channels = static_cast<unsigned char>(b[id + 11]);
  info.rate = static_cast<int>(Le(b, id + 12, 4));
  uint64_t samples = 0;
  for (int i = 7; i >= 0; --i) samples = (samples << 8) | static_cast<unsigned char>(b[last + 6 + i]);
  if (info.channels < 1 || info.rate < 1) return std::nullopt;
  info.seconds = static_cast<double>(samples) / info.rate;
  return info;
}

TEST(SfxAssets, TheMusicIsALongCompressedMonoLoop) {
  engine::Engine eng;
  auto* controller = eng.CreateObject("SoundController")->AddComponent<SoundController>();
  const std::string path = eng.resources.assetDir() + "/" + controller->backGround.path;
  auto ogg = ReadOggVorbis(path);
  ASSERT_TRUE(ogg) << path << " is missing or not Ogg Vorbis";
  EXPECT_EQ(ogg->channels, 1);
  EXPECT_GE(ogg->seconds, 30.0);
  EXPECT_LE(ogg->seconds, 60.0);
  // Streamed from the package on phones too: keep it small.
  auto bytes = engine::files::ReadFile(path);
  EXPECT_LE(bytes->size(), 400u * 1024u);
}

}  // namespace
