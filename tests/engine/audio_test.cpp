// The silent recording back end, switching back ends, the listener volume and audio sources
// sharing the one music track.
#include "engine/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

const engine::AudioClip kTap{"tap", "sounds/tap.wav"};
const engine::AudioClip kMusic{"music", "sounds/music.wav"};

// Back end and listener volume are global state that outlives a test, so the fixture puts both
// back before and after each one.
class AudioFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetAudioBackend(nullptr);
    engine::AudioListener::SetVolume(1);
    // Clear comes last because setting the listener volume is itself recorded; a test must start
    // with an empty log for its counts and indexes to hold.
    engine::SilentAudio().Clear();
  }
  void TearDown() override {
    engine::SetAudioBackend(nullptr);
    engine::AudioListener::SetVolume(1);
    engine::SilentAudio().Clear();
  }
  static const std::vector<engine::AudioRequest>& Requests() {
    return engine::SilentAudio().requests();
  }
  // Flattens the log to "kind:clip" strings, leaving out times and volumes, so one comparison
  // checks order and also that nothing extra was requested.
  static std::vector<std::string> Kinds() {
    std::vector<std::string> k;
    for (const auto& r : Requests()) k.push_back(r.kind + ":" + r.clip);
    return k;
  }

  engine::Engine eng;
};

TEST_F(AudioFixture, AudioRecordingStampsOneShotsWithGameTimeAndVolume) {
  auto* source = eng.CreateObject("Speaker")->AddComponent<engine::AudioSource>();
  source->SetVolume(0.5f);
  for (int i = 0; i < 3; ++i) eng.Step();
  source->PlayOneShot(kTap, 0.5f);
  source->PlayOneShot(engine::AudioClip{});  // nothing to play: not a request
  // One entry proves two things: the empty clip was dropped, and SetVolume on a source that is not
  // playing records nothing.
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0].kind, "oneshot");
  EXPECT_EQ(Requests()[0].clip, "tap");
  // Three steps of 1/60 s put game time at 0.05 s when the shot is asked for.
  EXPECT_NEAR(Requests()[0].t, 3.0 / 60, 1e-6);
  // Source volume and shot volume multiply: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(Requests()[0].volume, 0.25f);
  EXPECT_EQ(engine::AudioRecorder(), &engine::SilentAudio());
}

TEST_F(AudioFixture, AudioRecordingKeepsABoundedLogButTellsTheListenerEverything) {
  // A recorder of its own, never installed as the back end, so filling it leaves the shared silent
  // log alone.
  engine::RecordingAudio rec;
  size_t told = 0;
  rec.onRequest = [&](const engine::AudioRequest&) { ++told; };
  const size_t extra = 10;
  for (size_t i = 0; i < engine::RecordingAudio::kMaxRequests + extra; ++i)
    rec.PlayOneShot(kTap, 1);
  // The log stops growing at kMaxRequests; the 10 requests beyond it show up only in dropped() and
  // in the callback's count.
  EXPECT_EQ(rec.requests().size(), engine::RecordingAudio::kMaxRequests);
  EXPECT_EQ(rec.dropped(), extra);
  EXPECT_EQ(told, engine::RecordingAudio::kMaxRequests + extra);
  rec.Clear();
  EXPECT_TRUE(rec.requests().empty());
  EXPECT_EQ(rec.dropped(), 0u);
}

TEST_F(AudioFixture, AudioSourceTheLastToPlayOwnsTheMusicTrack) {
  auto* a = eng.CreateObject("A")->AddComponent<engine::AudioSource>();
  auto* b = eng.CreateObject("B")->AddComponent<engine::AudioSource>();
  a->clip = kMusic;
  a->loop = true;
  b->clip = kTap;
  a->Play();
  b->Play();
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());

  // A source that lost the track must not change the volume of, or stop, the new one.
  a->SetVolume(0.2f);
  a->Stop();
  // Still just the two Play calls: the volume change and stop from a, which no longer owns the
  // track, never reached the back end.
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"music:music", "music:tap"}));

  b->SetVolume(0.3f);
  ASSERT_EQ(Requests().back().kind, "music_volume");
  EXPECT_FLOAT_EQ(Requests().back().volume, 0.3f);

  eng.Destroy(b->gameObject());  // the music goes with its source
  // The stop is recorded during Destroy itself; no Step runs in between.
  EXPECT_EQ(Requests().back().kind, "music_stop");
}

TEST_F(AudioFixture, AudioSourceWithoutAClipPlaysNothing) {
  auto* s = eng.CreateObject("Empty")->AddComponent<engine::AudioSource>();
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(Requests().empty());
}

// A volume as requested and the value that must be stored after clamping.
struct VolumeCase {
  float asked;
  float kept;
};
// A failing case is named in the report instead of shown as raw bytes.
void PrintTo(const VolumeCase& c, std::ostream* os) {
  *os << "asked " << c.asked;
}

class AudioVolumeClamp : public AudioFixture, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(AudioVolumeClamp, ListenerAndSourceVolumesStayBetweenZeroAndOne) {
  engine::AudioListener::SetVolume(GetParam().asked);
  // Exact equality is meant: 3 becomes 1, -1 becomes 0. NaN must become 0, and since every ordered
  // comparison with NaN is false, a careless clamp would let it through.
  EXPECT_EQ(engine::AudioListener::volume(), GetParam().kept);
  EXPECT_EQ(Requests().back().volume, GetParam().kept);
  auto* s = eng.CreateObject("S")->AddComponent<engine::AudioSource>();
  s->SetVolume(GetParam().asked);
  EXPECT_EQ(s->volume(), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Audio, AudioVolumeClamp,
                         ::testing::Values(VolumeCase{0.25f, 0.25f}, VolumeCase{-1, 0},
                                           VolumeCase{3, 1},
                                           VolumeCase{std::numeric_limits<float>::quiet_NaN(), 0},
                                           VolumeCase{std::numeric_limits<float>::infinity(), 1}));

// Logs each call as text. It is not a RecordingAudio, which is why AudioRecorder() gives null
// while it is installed.
struct CountingBackend : engine::AudioBackend {
  std::vector<std::string> calls;
  void PlayOneShot(const engine::AudioClip& c, float) override {
    calls.push_back("shot " + c.name);
  }
  void PlayMusic(const engine::AudioClip& c, bool, float) override {
    calls.push_back("music " + c.name);
  }
  void StopMusic() override { calls.push_back("stop"); }
  void SetMusicVolume(float) override { calls.push_back("music volume"); }
  void PauseMusic(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
  void SetListenerVolume(float v) override {
    // Volume as a whole percentage, cut off rather than rounded: 0.25 gives "listener 25".
    calls.push_back("listener " + std::to_string(static_cast<int>(v * 100)));
  }
};

TEST_F(AudioFixture, AudioBackendSwitchCarriesTheListenerVolumeAndFallsBackToSilence) {
  engine::AudioListener::SetVolume(0);
  // A local, destroyed before TearDown runs, so the test itself must switch away from it before
  // returning.
  CountingBackend custom;
  engine::SetAudioBackend(&custom);
  EXPECT_EQ(custom.calls, (std::vector<std::string>{"listener 0"}));  // muted stays muted
  EXPECT_EQ(engine::AudioRecorder(), nullptr);

  auto* s = eng.CreateObject("S")->AddComponent<engine::AudioSource>();
  s->clip = kMusic;
  s->Play();
  s->PlayOneShot(kTap);
  EXPECT_EQ(custom.calls.back(), "shot tap");

  // The new back end starts with nothing playing; the old track's source no longer owns it.
  engine::SetAudioBackend(nullptr);
  EXPECT_FALSE(s->isPlaying());
  // Drops whatever the switch itself recorded, such as the carried-over listener volume, so that
  // only the next shot is compared.
  engine::SilentAudio().Clear();
  s->PlayOneShot(kTap);
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"oneshot:tap"}));
  // The three are "listener 0", "music music" and "shot tap"; once replaced, the old back end
  // hears nothing more, not even a stop.
  EXPECT_EQ(custom.calls.size(), 3u);
}

}  // namespace
