// How loud a big chain is: the effects a bomb chain asks for, rendered offline through the
// mixer's own rules, peak below full scale with headroom and the limiter, where mixing every
// effect at full level (as the game did) clipped for a good part of a second.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/common/game_setup.h"
#include "app/common/sim_driver.h"
#include "engine/audio.h"
#include "engine/audio_mix.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "services/core_data.h"

namespace {

struct Shot {
  double t;
  std::string clip;
  float volume;
};

// The effects one tap on the chain fixture's bomb sets off, as the sound back end receives them.
std::vector<Shot> BombChainEffects() {
  engine::GetLogSink().toStderr = false;
  engine::SilentAudio().Clear();
  GameOptions options;
  options.levelFile = std::string(CORAL_TEST_DIR) + "/fixtures/levels/chain_999.json";
  options.persistProgress = false;
  std::vector<Shot> shots;
  {
    engine::Engine eng;
    EXPECT_FALSE(SetUpGame(eng, options));
    SimDriver driver(eng, /*recordEvents=*/false);
    EXPECT_TRUE(driver.Tap(2, 2).accepted);
    driver.Settle(2.0);
    for (const engine::AudioRequest& r : engine::SilentAudio().requests())
      if (r.kind == "oneshot") shots.push_back({r.t, r.clip, r.volume});
    CoreData::persist = true;
  }
  engine::SilentAudio().Clear();
  return shots;
}

constexpr int kRate = 44100;

// The clip's samples as SDL_mixer decodes them, at 16 bits, mono, kRate (on SDL's dummy sound
// driver); empty when it cannot.
engine::Pcm Decoded(const std::string& path) {
  engine::Pcm pcm;
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  if (!chunk) return pcm;
  pcm.channels = 1;
  pcm.rate = kRate;
  const auto* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
  pcm.samples.assign(samples, samples + chunk->alen / sizeof(int16_t));
  Mix_FreeChunk(chunk);
  return pcm;
}

// The mix of those effects through the rules, sample by sample as the back end would make it.
engine::MixLevel Render(const std::vector<Shot>& shots, const engine::MixRules& rules) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  EXPECT_EQ(Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 1, 1024, nullptr, 0), 0) << Mix_GetError();
  std::map<std::string, engine::Pcm> clips;
  for (const Shot& s : shots) {
    if (clips.count(s.clip)) continue;
    clips[s.clip] = Decoded(std::string(CORAL_ASSET_DIR) + "/sounds/" + s.clip + ".ogg");
    EXPECT_GT(clips[s.clip].frames(), 0u) << s.clip << ": " << Mix_GetError();
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  engine::EffectMixer mixer(1, kRate, rules);
  const double t0 = shots.front().t;
  std::vector<float> out(static_cast<size_t>((shots.back().t - t0 + 1.0) * kRate));
  size_t at = 0;
  for (const Shot& s : shots) {
    const size_t start = std::min(out.size(), static_cast<size_t>((s.t - t0) * kRate + 0.5));
    mixer.Mix(out.data() + at, start - at);
    at = start;
    const engine::Pcm& pcm = clips[s.clip];
    mixer.Start(s.clip, pcm.samples.data(), pcm.frames(), 1, s.volume);
  }
  mixer.Mix(out.data() + at, out.size() - at);
  return engine::MeasureMix(out, 1, kRate);
}

TEST(ChainMix, ABombChainPeaksBelowFullScale) {
  const std::vector<Shot> shots = BombChainEffects();
  ASSERT_GE(shots.size(), 20u) << "the fixture's bomb should set off a chain of effects";
  // Many effects start together: that is what used to clip.
  std::map<double, int> together;
  for (const Shot& s : shots) ++together[s.t];
  int most = 0;
  for (auto& [t, n] : together) most = std::max(most, n);
  EXPECT_GE(most, 4);

  const engine::MixLevel before = Render(shots, engine::MixRules::Unguarded());
  const engine::MixLevel after = Render(shots, engine::MixRules{});
  engine::MixRules headroomOnly;
  headroomOnly.limiter = false;
  const engine::MixLevel unlimited = Render(shots, headroomOnly);
  std::printf(
      "bomb chain: %zu effects, up to %d at once; peak of the sum %.2f (%zu samples "
      "over full scale, %.3f s) at full level; %.2f with the effect level and voice "
      "caps alone; %.3f with the limiter\n",
      shots.size(), most, before.peak, before.clipped, before.loudSeconds, unlimited.peak,
      after.peak);
  EXPECT_GT(before.clipped, 0u) << "the unguarded mix no longer clips: the fixture lost its chain";
  EXPECT_LT(after.peak, 0.9f);
  EXPECT_EQ(after.clipped, 0u);
}

}  // namespace
