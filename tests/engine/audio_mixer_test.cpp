// The SDL_mixer back end on SDL's dummy sound driver: real clips load, missing ones are
// logged once and play nothing, and requests are recorded as with the silent back end.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/sdl/sdl_audio.h"

namespace {

class AudioMixerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);  // never a real sound card in tests
    engine::AudioListener::SetVolume(1);
    mixer = std::make_unique<engine::sdl::MixerAudio>();
    if (!mixer->open()) GTEST_SKIP() << "SDL_mixer could not open the dummy driver";
  }
  void TearDown() override { mixer.reset(); }

  static size_t LogLinesWith(const std::string& text) {
    const auto& lines = engine::GetLogSink().lines;
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(text) != std::string::npos;
    }));
  }

  engine::Engine eng;
  std::unique_ptr<engine::sdl::MixerAudio> mixer;
};

TEST_F(AudioMixerFixture, AudioMixerLoadsAGeneratedClipOnceAndPlaysIt) {
  const engine::AudioClip tap{"tap", "sounds/tap.ogg"};
  EXPECT_TRUE(mixer->Preload(tap));
  mixer->PlayOneShot(tap, 1);
  mixer->PlayOneShot(tap, 0.5f);
  EXPECT_EQ(mixer->loadedClips(), 1u);  // cached, not loaded per play
  ASSERT_EQ(mixer->recorder()->requests().size(), 2u);
  EXPECT_EQ(mixer->recorder()->requests()[1].clip, "tap");
}

TEST_F(AudioMixerFixture, AudioMixerCapsVoicesOfOneClipAndStillMixesOthers) {
  // The longest clips: the dummy device plays in real time, and none ends this soon.
  const engine::AudioClip win{"Win", "sounds/Win.ogg"};
  const engine::AudioClip done{"completed", "sounds/completed.ogg"};
  for (int i = 0; i < 5; ++i) mixer->PlayOneShot(win, 1);
  mixer->PlayOneShot(done, 1);
  EXPECT_EQ(mixer->playingEffects(), 3u);  // two of the first, and the other
  EXPECT_EQ(mixer->recorder()->requests().size(), 6u);  // what the game asked for
}

TEST_F(AudioMixerFixture, AudioMixerMissingClipIsLoggedOnceAndPlaysNothing) {
  const engine::AudioClip missing{"ghost", "sounds/no_such_clip_for_tests.wav"};
  const size_t before = LogLinesWith("no_such_clip_for_tests");
  for (int i = 0; i < 5; ++i) mixer->PlayOneShot(missing, 1);
  EXPECT_FALSE(mixer->Preload(missing));
  EXPECT_EQ(LogLinesWith("no_such_clip_for_tests") - before, 1u);
  EXPECT_EQ(mixer->loadedClips(), 0u);
  EXPECT_EQ(mixer->recorder()->requests().size(), 5u);  // still what the game asked for
}

TEST_F(AudioMixerFixture, AudioMixerBrokenFilesAreRefusedNotCrashedOn) {
  // Any of our own source files will do as a file that is not a sound.
  eng.resources.SetAssetDir(CORAL_TEST_DIR);
  const engine::AudioClip notSound{"junk", "engine/audio_mixer_test.cpp"};
  const size_t before = LogLinesWith("audio_mixer_test.cpp");
  EXPECT_FALSE(mixer->Preload(notSound));
  mixer->PlayMusic(notSound, true, 1);
  mixer->PlayMusic(notSound, true, 1);
  EXPECT_EQ(LogLinesWith("audio_mixer_test.cpp") - before, 2u);  // as effect, then as music
}

TEST_F(AudioMixerFixture, AudioMixerPlaysMusicThroughTheSourcesAndLeavesCleanly) {
  engine::SetAudioBackend(mixer.get());
  auto* source = eng.CreateObject("BGSoundFX")->AddComponent<engine::AudioSource>();
  source->clip = {"music", "sounds/music.ogg"};
  source->loop = true;
  source->Play();
  source->SetVolume(0.5f);
  engine::AudioListener::SetVolume(0);
  EXPECT_EQ(engine::AudioRecorder(), mixer->recorder());
  const auto& r = mixer->recorder()->requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].kind, "music");
  EXPECT_EQ(r[2].kind, "listener_volume");
  EXPECT_EQ(LogLinesWith("sounds/music.ogg"), 0u);  // found and playing

  mixer.reset();  // must not leave a dangling back end behind
  EXPECT_EQ(&engine::Audio(), &engine::SilentAudio());
  engine::AudioListener::SetVolume(1);
}

TEST(AudioMixerDevice, WithoutASoundDeviceItFallsBackToTheDummyDriver) {
  bool haveDummy = false;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
    haveDummy = haveDummy || std::string(SDL_GetAudioDriver(i)) == "dummy";
  if (!haveDummy) GTEST_SKIP() << "this SDL has no dummy sound driver";
  // As on a build machine whose configured driver is not there.
  SDL_setenv("SDL_AUDIODRIVER", "no_such_sound_driver", 1);
  const size_t before = engine::GetLogSink().lines.size();
  {
    engine::sdl::MixerAudio mixer;
    EXPECT_TRUE(mixer.open());
    EXPECT_GT(engine::GetLogSink().lines.size(), before);  // says why it is not the real one
    mixer.PlayOneShot({"tap", "sounds/tap.ogg"}, 1);
    EXPECT_EQ(mixer.loadedClips(), 1u);
  }
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
