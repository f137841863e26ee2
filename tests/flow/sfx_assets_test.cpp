// Every clip the manager can play exists under assets/sounds/ as a small Ogg Vorbis file the
// mixer reads (mono, short enough to overlap), and the music as a long, small Ogg Vorbis loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/files.h"
#include "flow/sfx_manager.h"

namespace {

struct ClipInfo {
  int channels = 0;
  int rate = 0;
  double seconds = 0;
};

uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Channels, sample rate and length of an Ogg Vorbis file, from its identification header and
// the granule position (samples so far) of its last page; nullopt if it is not one.
std::optional<ClipInfo> ReadOggVorbis(const std::string& path) {
  auto bytes = engine::files::ReadFile(path);
  if (!bytes || bytes->compare(0, 4, "OggS")) return std::nullopt;
  const std::string& b = *bytes;
  const size_t id = b.find("\x01vorbis");
  const size_t last = b.rfind("OggS");
  if (id == std::string::npos || id + 16 > b.size() || last + 14 > b.size()) return std::nullopt;
  ClipInfo info;
  info.channels = static_cast<unsigned char>(b[id + 11]);
  info.rate = static_cast<int>(Le(b, id + 12, 4));
  uint64_t samples = 0;
  for (int i = 7; i >= 0; --i) samples = (samples << 8) | static_cast<unsigned char>(b[last + 6 + i]);
  if (info.channels < 1 || info.rate < 1) return std::nullopt;
  info.seconds = static_cast<double>(samples) / info.rate;
  return info;
}

TEST(SfxAssets, EveryClipIsAShortSmallMonoOgg) {
  engine::Engine eng;
  auto* sfx = eng.CreateObject("SFXManager")->AddComponent<SFXManager>();
  for (const engine::AudioClip* clip : sfx->AllClips()) {
    const std::string path = eng.resources.assetDir() + "/" + clip->path;
    auto ogg = ReadOggVorbis(path);
    ASSERT_TRUE(ogg) << clip->path << " is missing or not Ogg Vorbis";
    EXPECT_EQ(ogg->channels, 1) << clip->name;
    EXPECT_EQ(ogg->rate, 44100) << clip->name;
    EXPECT_GE(ogg->seconds, 0.05) << clip->name;
    EXPECT_LE(ogg->seconds, 0.6) << clip->name;
    // A phone on 4G waits for every byte: a fifth of 16-bit PCM's 88 kB a second at most.
    auto bytes = engine::files::ReadFile(path);
    ASSERT_TRUE(bytes);
    EXPECT_LE(static_cast<double>(bytes->size()), 18000.0 * ogg->seconds + 4096) << clip->name;
  }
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
