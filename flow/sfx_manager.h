// Sound effects and music: the surviving SFXManager with one operation per game event and a
// short throttle on effects that come in bursts, the sound and music switches, and the music.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/routine.h"
#include "foundation/sound_cues.h"
#include "rules/kinds.h"

// The clip of that name under assets/sounds/.
inline engine::AudioClip SfxClip(const std::string& name) {
  return {name, "sounds/" + name + ".ogg"};
}

// The background music: a loop of Ogg Vorbis, streamed rather than decoded whole.
inline engine::AudioClip MusicClip() {
  return {"music", "sounds/music.ogg"};
}

// One call of an SFXManager operation, whether or not it made a sound.
struct SfxRequest {
  double t;
  std::string name;  // the operation, e.g. "SwapAudio"
  bool played;       // false when throttled or when effects are off
  std::string clip;
};

class SFXManager : public engine::Component, public SoundCues {
 public:
  static inline thread_local SFXManager* instance = nullptr;

  engine::AudioSource* efxSource = nullptr;  // on our own object, made in Awake

  engine::AudioClip Click = SfxClip("Click");
  engine::AudioClip coinPay = SfxClip("coinPay");
  engine::AudioClip coinAdd = SfxClip("coinAdd");
  engine::AudioClip tap = SfxClip("tap");
  engine::AudioClip tapBck = SfxClip("tapBck");
  engine::AudioClip itemCrush = SfxClip("itemCrush");
  engine::AudioClip bomb = SfxClip("bomb");
  engine::AudioClip bombExplode = SfxClip("bombExplode");
  engine::AudioClip colRowBreaker = SfxClip("colRowBreaker");
  engine::AudioClip colRowBreakerExplode = SfxClip("colRowBreakerExplode");
  engine::AudioClip rainbow = SfxClip("rainbow");
  engine::AudioClip rainbowExplode = SfxClip("rainbowExplode");
  engine::AudioClip drop = SfxClip("drop");
  engine::AudioClip waffleExplode = SfxClip("waffleExplode");
  engine::AudioClip cageExplode = SfxClip("cageExplode");
  engine::AudioClip marshmallowExplode = SfxClip("marshmallowExplode");
  engine::AudioClip chocolateExplode = SfxClip("chocolateExplode");
  engine::AudioClip rockCandyExplode = SfxClip("rockCandyExplode");
  engine::AudioClip gingerbread = SfxClip("gingerbread");
  engine::AudioClip gingerbreadExplode = SfxClip("gingerbreadExplode");
  engine::AudioClip collectibleExplode = SfxClip("collectibleExplode");
  engine::AudioClip collectTarget = SfxClip("collectTarget");
  engine::AudioClip Target = SfxClip("Target");
  engine::AudioClip completed = SfxClip("completed");
  engine::AudioClip Win = SfxClip("Win");
  engine::AudioClip Lose = SfxClip("Lose");
  engine::AudioClip UIPopupLevelSkipped = SfxClip("UIPopupLevelSkipped");
  engine::AudioClip NoMatch = SfxClip("NoMatch");
  engine::AudioClip singleBooster = SfxClip("singleBooster");
  engine::AudioClip rowBooster = SfxClip("rowBooster");
  engine::AudioClip columnBooster = SfxClip("columnBooster");
  engine::AudioClip rainbowBooster = SfxClip("rainbowBooster");
  engine::AudioClip ovenBooster = SfxClip("ovenBooster");
  engine::AudioClip amazing = SfxClip("amazing");
  engine::AudioClip exellent = SfxClip("exellent");
  engine::AudioClip great = SfxClip("great");
  engine::AudioClip star1 = SfxClip("star1");
  engine::AudioClip star2 = SfxClip("star2");
  engine::AudioClip star3 = SfxClip("star3");

  bool playingCookieCrush = false;
  bool playingBomb = false;
  bool playingBombExplode = false;
  bool playingColRowBreaker = false;
  bool playingColRowBreakerExplode = false;
  bool playingRainbow = false;
  bool playingRainbowExplode = false;
  bool playingDrop = false;
  bool playingWaffleExplode = false;
  bool playingCageExplode = false;
  bool playingMarshmallowExplode = false;
  bool playingChocolateExplode = false;
  bool playingRockCandyExplode = false;

  float delay = 0.3f;  // throttle window of the burst effects, seconds

  void Awake() override;
  void OnDestroy() override;

  // Plays the clip once on efxSource when the "sound_on" setting is 1.
  void PlaySingleSound(const engine::AudioClip& clip);

  void ButtonClickAudio();
  void CoinPayAudio();
  void CoinAddAudio();
  void SwapAudio();
  void SwapBackAudio();
  void CookieCrushAudio();
  void BombBreakerAudio();
  void BombExplodeAudio();
  void ColRowBreakerAudio();
  void ColRowBreakerExplodeAudio();
  void RainbowAudio();
  void RainbowExplodeAudio();
  void DropAudio();
  void WaffleExplodeAudio();
  void CageExplodeAudio();
  void MarshmallowExplodeAudio();
  void ChocolateExplodeAudio();
  void RockCandyExplodeAudio();
  void GingerbreadAudio();
  void GingerbreadExplodeAudio();
  void CollectibleExplodeAudio();
  void CollectTargetAudio();
  void PopupTargetAudio();
  void PopupCompletedAudio();
  void PopupWinAudio();
  void PopupLoseAudio();
  void PopupLevelSkippedAudio();
  void PopupNoMatchesAudio();
  void SingleBoosterAudio();
  void RowBoosterAudio();
  void ColumnBoosterAudio();
  void RainbowBoosterAudio();
  void OvenBoosterAudio();
  void amazingAudio();
  void exellentAudio();
  void greatAudio();
  void Star1Audio();
  void Star2Audio();
  void Star3Audio();
  // The operation a cue names; NONE plays nothing.
  void Play(SOUND_CUE cue) override;

  // Each waits `delay` seconds, then lets its effect play again.
  engine::Routine ResetCookieCrushAudio();
  engine::Routine ResetBombAudio();
  engine::Routine ResetBombExplodeAudio();
  engine::Routine ResetColRowBreakerAudio();
  engine::Routine ResetColRowBreakerExplodeAudio();
  engine::Routine ResetRainbowAudio();
  engine::Routine ResetRainbowExplodeAudio();
  engine::Routine ResetDropAudio();
  engine::Routine ResetWaffleExplodeAudio();
  engine::Routine ResetCageExplodeAudio();
  engine::Routine ResetMarshmallowExplodeAudio();
  engine::Routine ResetChocolateExplodeAudio();
  engine::Routine ResetRockCandyExplodeAudio();

  // Every clip above, e.g. to load them all before the first level.
  std::vector<const engine::AudioClip*> AllClips() const;

  // Every operation call, for the simulator's event stream and for tests. Keeps at most
  // kMaxRequests; later ones still reach onRequest.
  static constexpr size_t kMaxRequests = size_t{1} << 16;
  const std::vector<SfxRequest>& requests() const { return requests_; }
  void ClearRequests() { requests_.clear(); }
  std::function<void(const SfxRequest&)> onRequest;

 private:
  bool PlayIfSoundOn(const engine::AudioClip& clip);
  void Effect(const char* operation, const engine::AudioClip& clip);
  void Throttled(const char* operation, bool& flag, const engine::AudioClip& clip,
                 engine::Routine (SFXManager::*reset)());
  engine::Routine ClearAfterDelay(bool& flag);
  engine::Routine DestroyDuplicate();
  void Record(const char* operation, bool played, const engine::AudioClip& clip);

  std::vector<SfxRequest> requests_;
};

namespace engine {
class Image;
}

// Shows one of two pictures on its object: on a screen Image (a switch in a popup) or on a
// SpriteRenderer (a switch in the world).
class SpriteSwapper : public engine::Component {
 public:
  std::string enabledSprite;  // picture paths below the assets folder
  std::string disabledSprite;
  bool m_swapped = true;  // true: the enabled picture is meant
  engine::SpriteRenderer* m_image = nullptr;
  engine::Image* m_uiImage = nullptr;

  void Awake() override;
  void SwapSprite();
  bool IsEnabled() const { return m_swapped; }
};

// The effects switch. Toggle changes the sound; ToggleSprite changes the face. A switch's button
// calls Toggle and SpriteSwapper.SwapSprite; ToggleSprite is for following a change made
// elsewhere (calling Toggle and ToggleSprite on one press would flip the state twice).
class SoundButton : public engine::Component {
 public:
  SpriteSwapper* m_spriteSwapper = nullptr;
  bool m_on = false;

  void Start() override;
  void Toggle();
  void ToggleSprite();
};

// The music switch, acting on the music source of "BGSoundFX". Its "music_on" key and the
// "Music" key of SoundController and BackgroundMusic are one switch: every write sets both.
class MusicButton : public engine::Component {
 public:
  SpriteSwapper* m_spriteSwapper = nullptr;
  bool m_on = false;

  void Start() override;
  void Toggle();
  void ToggleSprite();
};

// Sets the music of "BGSoundFX" on or off from the "Music" setting when it starts.
class BackgroundMusic : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> bgMusic;

  void Start() override;
};

// A music player with its own switch faces, driven by the "Music" setting.
class SoundController : public engine::Component {
 public:
  engine::Ref<engine::Object> musicOn;
  engine::Ref<engine::Object> musicOff;
  // Made on our own object at start, or the music source of "BGSoundFX" when that already
  // plays the same music (it may be unloaded before us: a weak handle).
  engine::Ref<engine::AudioSource> bgMusic;
  engine::AudioClip backGround = MusicClip();

  void Start() override;
  void mute_Btn();
  void unmute_Btn();
  void on_click() {}

  // Shows the faces of `musicPlays` and sets the music's volume, without saving.
  void Show(bool musicPlays);
};

// Whether the player's music switch is on. "music_on" is the key of record; the "Music" key
// follows it (0 on, 1 off).
bool MusicSwitchOn();
// Saves the music switch in both keys and brings every music source and switch face of the
// scene in line with it.
void SetMusicSwitch(bool on);
// Makes the two music keys agree, once at start-up: a file written by an older build may hold
// only one of them, or two that disagree ("music_on" wins).
void ReconcileMusicKeys();

// Registers SpriteSwapper, SoundButton, MusicButton, BackgroundMusic and SoundController
// (fields and operations by name) for screen templates.
void RegisterSoundClasses();

// The scene object "BGSoundFX": a looping music source already playing the game's music.
engine::Object* CreateBGSoundFX(engine::Object* parent = nullptr);
