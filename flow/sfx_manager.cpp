// The effect operations with their throttle, the switches and the music components.
#include "flow/sfx_manager.h"

#include <mutex>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/component_registry.h"
#include "engine/ui/image.h"

namespace {

// Plays the game's sound effects and keeps the sound and music switches in step with the settings.
// An effect call passes through Effect or Throttled to PlayIfSoundOn and is then logged by Record;
// the throttled ones also hold a flag that a routine clears after `delay`. Effects obey
// "sound_on". Music is stored under two keys of opposite sense, which ReconcileMusicKeys brings
// into line at startup and SetMusicSwitch writes together. SetMusicSwitch also updates the volume
// of the source on "BGSoundFX" and the buttons on screen, so music changes should go through it.
constexpr const char* kSoundOn = "sound_on";
// 1 means on, the reverse of "Music" below: music on is stored as music_on = 1 and Music = 0.
constexpr const char* kMusicOn = "music_on";
constexpr const char* kMusic = "Music";  // 0 or absent: music on; 1: off
// The music source is found by this object name, so CreateBGSoundFX must use the same one.
constexpr const char* kBGSoundFX = "BGSoundFX";

void SaveInt(const char* key, int value) {
  engine::Settings& s = engine::E().settings;
  s.SetInt(key, value);
  s.Save();  // a switch must survive the app being killed, not only a clean quit
}

// Returns null, with a log line, when the object or its source is missing; callers have to test
// the result.
engine::AudioSource* BGSoundFXSource() {
  engine::Object* o = engine::E().Find(kBGSoundFX);
  auto* source = o ? o->GetComponent<engine::AudioSource>() : nullptr;
  if (!source) engine::Log("Sound: no music source on \"BGSoundFX\"");
  return source;
}

void SetActive(const engine::Ref<engine::Object>& o, bool active) {
  if (o) o->SetActive(active);
}

}  // namespace

// ---------------------------------------------------------------- SFXManager

void SFXManager::Awake() {
  // Made before the duplicate test, so efxSource is set even on a copy that is about to remove
  // itself.
  efxSource = gameObject()->AddComponent<engine::AudioSource>();
  if (instance && instance != this) {
    // Deleting the object here would pull it from under whoever is still adding us to it.
    StartCoroutine(DestroyDuplicate());
    // The duplicate leaves before touching the shared pointers, the settings or the listener, so
    // the first manager stays in charge.
    return;
  }
  instance = this;
  // Board code can ask for sounds through SoundCues without knowing this class; Play turns its
  // cues into the operations here.
  SoundCues::instance = this;
  gameObject()->dontDestroyOnLoad = true;
  // Done at startup, before the switches are used, so code that reads either key sees the same
  // answer.
  ReconcileMusicKeys();
  // The listener is what the effects switch turns down: start where the player left it.
  const float listener = engine::E().settings.GetInt(kSoundOn, 1) == 1 ? 1.0f : 0.0f;
  if (engine::AudioListener::volume() != listener) engine::AudioListener::SetVolume(listener);
}

// Waits until the frame's end, when the code that added the component has finished with the
// object.
engine::Routine SFXManager::DestroyDuplicate() {
  co_await engine::EndOfFrame();
  engine::E().Destroy(gameObject());
}

void SFXManager::OnDestroy() {
  // Each pointer is cleared only if it is ours: a duplicate being destroyed must not cut off the
  // surviving manager.
  if (instance == this) instance = nullptr;
  if (SoundCues::instance == this) SoundCues::instance = nullptr;
}

// Returns whether the effect was let through, which is what Record stores. The setting is read on
// each call, so a switch change takes effect with the next sound.
bool SFXManager::PlayIfSoundOn(const engine::AudioClip& clip) {
  if (engine::E().settings.GetInt(kSoundOn) != 1) return false;
  // A hurried show runs many frames a shown one: its sounds would come as one din.
  if (engine::E().fastForward > 0) return false;
  if (efxSource) efxSource->PlayOneShot(clip);
  return true;
}

// For clips that have no operation of their own; it is not throttled, so rapid calls overlap.
void SFXManager::PlaySingleSound(const engine::AudioClip& clip) {
  if (!engine::E().watched) return;  // no one to hear it
  Record("PlaySingleSound", PlayIfSoundOn(clip), clip);
}

// Logs the request whether or not it was heard. The list keeps the first kMaxRequests entries and
// then stops growing, while onRequest still gets the later ones.
void SFXManager::Record(const char* operation, bool played, const engine::AudioClip& clip) {
  SfxRequest r{engine::Time(), operation, played, clip.name};
  if (requests_.size() < kMaxRequests) requests_.push_back(r);
  if (onRequest) onRequest(r);
}

// The unthrottled path: each call plays its clip again. When nobody is watching, the request is
// not even recorded.
void SFXManager::Effect(const char* operation, const engine::AudioClip& clip) {
  if (!engine::E().watched) return;  // no one to hear it
  Record(operation, PlayIfSoundOn(clip), clip);
}

// Lets one sound through and holds back the same operation until its flag clears. With five calls
// in one frame, the first plays and the other four are recorded as not played. `flag` and `reset`
// must belong together: a reset that clears another flag would leave this effect silent for good.
void SFXManager::Throttled(const char* operation, bool& flag, const engine::AudioClip& clip,
                           engine::Routine (SFXManager::*reset)()) {
  if (!engine::E().watched) return;  // no one to hear it, nothing to hold back
  if (flag) {
    Record(operation, false, clip);
    return;
  }
  // The window opens even while effects are off, so switching them on mid-burst stays quiet.
  flag = true;
  Record(operation, PlayIfSoundOn(clip), clip);
  // The window is measured from the sound that opened it; calls held back in between do not extend
  // it.
  StartCoroutine((this->*reset)());
}

// The reference stays valid across the wait because the callers below pass members of this
// component, not locals.
engine::Routine SFXManager::ClearAfterDelay(bool& flag) {
  co_await engine::Wait(delay);
  flag = false;
}

void SFXManager::ButtonClickAudio() {
  Effect("ButtonClickAudio", Click);
}
void SFXManager::CoinPayAudio() {
  Effect("CoinPayAudio", coinPay);
}
void SFXManager::CoinAddAudio() {
  Effect("CoinAddAudio", coinAdd);
}
void SFXManager::SwapAudio() {
  Effect("SwapAudio", tap);
}
void SFXManager::SwapBackAudio() {
  Effect("SwapBackAudio", tapBck);
}

// Each throttled effect has its own flag, so a cookie crush never holds back a bomb that goes off
// in the same moment. A new one needs a flag, a clip and a Reset method, all three named in its
// call.
void SFXManager::CookieCrushAudio() {
  Throttled("CookieCrushAudio", playingCookieCrush, itemCrush, &SFXManager::ResetCookieCrushAudio);
}
void SFXManager::BombBreakerAudio() {
  Throttled("BombBreakerAudio", playingBomb, bomb, &SFXManager::ResetBombAudio);
}
void SFXManager::BombExplodeAudio() {
  Throttled("BombExplodeAudio", playingBombExplode, bombExplode,
            &SFXManager::ResetBombExplodeAudio);
}
void SFXManager::ColRowBreakerAudio() {
  Throttled("ColRowBreakerAudio", playingColRowBreaker, colRowBreaker,
            &SFXManager::ResetColRowBreakerAudio);
}
void SFXManager::ColRowBreakerExplodeAudio() {
  Throttled("ColRowBreakerExplodeAudio", playingColRowBreakerExplode, colRowBreakerExplode,
            &SFXManager::ResetColRowBreakerExplodeAudio);
}
// Making a rainbow and exploding it use separate flags, so the two sounds can follow each other
// closely.
void SFXManager::RainbowAudio() {
  Throttled("RainbowAudio", playingRainbow, rainbow, &SFXManager::ResetRainbowAudio);
}
void SFXManager::RainbowExplodeAudio() {
  Throttled("RainbowExplodeAudio", playingRainbowExplode, rainbowExplode,
            &SFXManager::ResetRainbowExplodeAudio);
}
void SFXManager::DropAudio() {
  Throttled("DropAudio", playingDrop, drop, &SFXManager::ResetDropAudio);
}
void SFXManager::WaffleExplodeAudio() {
  Throttled("WaffleExplodeAudio", playingWaffleExplode, waffleExplode,
            &SFXManager::ResetWaffleExplodeAudio);
}
void SFXManager::CageExplodeAudio() {
  Throttled("CageExplodeAudio", playingCageExplode, cageExplode,
            &SFXManager::ResetCageExplodeAudio);
}
void SFXManager::MarshmallowExplodeAudio() {
  Throttled("MarshmallowExplodeAudio", playingMarshmallowExplode, marshmallowExplode,
            &SFXManager::ResetMarshmallowExplodeAudio);
}
void SFXManager::ChocolateExplodeAudio() {
  Throttled("ChocolateExplodeAudio", playingChocolateExplode, chocolateExplode,
            &SFXManager::ResetChocolateExplodeAudio);
}
void SFXManager::RockCandyExplodeAudio() {
  Throttled("RockCandyExplodeAudio", playingRockCandyExplode, rockCandyExplode,
            &SFXManager::ResetRockCandyExplodeAudio);
}

// From here on the effects are not throttled: two calls close together play twice.
void SFXManager::GingerbreadAudio() {
  Effect("GingerbreadAudio", gingerbread);
}
void SFXManager::GingerbreadExplodeAudio() {
  Effect("GingerbreadExplodeAudio", gingerbreadExplode);
}
void SFXManager::CollectibleExplodeAudio() {
  Effect("CollectibleExplodeAudio", collectibleExplode);
}
void SFXManager::CollectTargetAudio() {
  Effect("CollectTargetAudio", collectTarget);
}
void SFXManager::PopupTargetAudio() {
  Effect("PopupTargetAudio", Target);
}
void SFXManager::PopupCompletedAudio() {
  Effect("PopupCompletedAudio", completed);
}
void SFXManager::PopupWinAudio() {
  Effect("PopupWinAudio", Win);
}
void SFXManager::PopupLoseAudio() {
  Effect("PopupLoseAudio", Lose);
}
void SFXManager::PopupLevelSkippedAudio() {
  Effect("PopupLevelSkippedAudio", UIPopupLevelSkipped);
}
void SFXManager::PopupNoMatchesAudio() {
  Effect("PopupNoMatchesAudio", NoMatch);
}
void SFXManager::SingleBoosterAudio() {
  Effect("SingleBoosterAudio", singleBooster);
}
void SFXManager::RowBoosterAudio() {
  Effect("RowBoosterAudio", rowBooster);
}
void SFXManager::ColumnBoosterAudio() {
  Effect("ColumnBoosterAudio", columnBooster);
}
void SFXManager::RainbowBoosterAudio() {
  Effect("RainbowBoosterAudio", rainbowBooster);
}
void SFXManager::OvenBoosterAudio() {
  Effect("OvenBoosterAudio", ovenBooster);
}
// The operation string matches the method's own spelling and is what ends up in the request log;
// keep the two alike when renaming.
void SFXManager::amazingAudio() {
  Effect("amazingAudio", amazing);
}
void SFXManager::exellentAudio() {
  Effect("exellentAudio", exellent);
}
void SFXManager::greatAudio() {
  Effect("greatAudio", great);
}
void SFXManager::Star1Audio() {
  Effect("Star1Audio", star1);
}
void SFXManager::Star2Audio() {
  Effect("Star2Audio", star2);
}
void SFXManager::Star3Audio() {
  Effect("Star3Audio", star3);
}

// The Reset methods are not coroutines themselves: they return the routine made by ClearAfterDelay
// with their flag bound. They exist so Throttled can take them as member pointers of one type.
engine::Routine SFXManager::ResetCookieCrushAudio() {
  return ClearAfterDelay(playingCookieCrush);
}
engine::Routine SFXManager::ResetBombAudio() {
  return ClearAfterDelay(playingBomb);
}
engine::Routine SFXManager::ResetBombExplodeAudio() {
  return ClearAfterDelay(playingBombExplode);
}
engine::Routine SFXManager::ResetColRowBreakerAudio() {
  return ClearAfterDelay(playingColRowBreaker);
}
engine::Routine SFXManager::ResetColRowBreakerExplodeAudio() {
  return ClearAfterDelay(playingColRowBreakerExplode);
}
engine::Routine SFXManager::ResetRainbowAudio() {
  return ClearAfterDelay(playingRainbow);
}
engine::Routine SFXManager::ResetRainbowExplodeAudio() {
  return ClearAfterDelay(playingRainbowExplode);
}
engine::Routine SFXManager::ResetDropAudio() {
  return ClearAfterDelay(playingDrop);
}
engine::Routine SFXManager::ResetWaffleExplodeAudio() {
  return ClearAfterDelay(playingWaffleExplode);
}
engine::Routine SFXManager::ResetCageExplodeAudio() {
  return ClearAfterDelay(playingCageExplode);
}
engine::Routine SFXManager::ResetMarshmallowExplodeAudio() {
  return ClearAfterDelay(playingMarshmallowExplode);
}
engine::Routine SFXManager::ResetChocolateExplodeAudio() {
  return ClearAfterDelay(playingChocolateExplode);
}
engine::Routine SFXManager::ResetRockCandyExplodeAudio() {
  return ClearAfterDelay(playingRockCandyExplode);
}

// The pointers lead into this object and are valid only as long as it lives. The list is written
// by hand, so a clip added to the class must be added here too.
std::vector<const engine::AudioClip*> SFXManager::AllClips() const {
  return {&Click,
          &coinPay,
          &coinAdd,
          &tap,
          &tapBck,
          &itemCrush,
          &bomb,
          &bombExplode,
          &colRowBreaker,
          &colRowBreakerExplode,
          &rainbow,
          &rainbowExplode,
          &drop,
          &waffleExplode,
          &cageExplode,
          &marshmallowExplode,
          &chocolateExplode,
          &rockCandyExplode,
          &gingerbread,
          &gingerbreadExplode,
          &collectibleExplode,
          &collectTarget,
          &Target,
          &completed,
          &Win,
          &Lose,
          &UIPopupLevelSkipped,
          &NoMatch,
          &singleBooster,
          &rowBooster,
          &columnBooster,
          &rainbowBooster,
          &ovenBooster,
          &amazing,
          &exellent,
          &great,
          &star1,
          &star2,
          &star3};
}

// ---------------------------------------------------------------- switches

void SpriteSwapper::Awake() {
  // An object may carry a scene sprite, a screen image or both; each one found is kept and gets
  // the same picture.
  m_image = gameObject()->GetComponent<engine::SpriteRenderer>();
  m_uiImage = gameObject()->GetComponent<engine::Image>();
}

void SpriteSwapper::SwapSprite() {
  m_swapped = !m_swapped;
  // The picture may have been added after us.
  if (!m_image) m_image = gameObject()->GetComponent<engine::SpriteRenderer>();
  if (!m_uiImage) m_uiImage = gameObject()->GetComponent<engine::Image>();
  // Chosen after the flip, so two swaps in a row bring back the first picture.
  const std::string& picture = m_swapped ? enabledSprite : disabledSprite;
  if (m_image) m_image->picture = picture;
  if (m_uiImage) m_uiImage->picture = picture;
  if (!m_image && !m_uiImage)
    engine::Log("SpriteSwapper: no picture on \"" + gameObject()->name + "\"");
}

void SoundButton::Start() {
  m_spriteSwapper = gameObject()->GetComponent<SpriteSwapper>();
  m_on = engine::E().settings.GetInt(kSoundOn) == 1;
  // The picture is taken to start in its "on" look, so a switch stored as off needs one swap to
  // match.
  if (!m_on && m_spriteSwapper) m_spriteSwapper->SwapSprite();
}

void SoundButton::Toggle() {
  // Uses the state from before the flip: if the sound was on, the volume goes to 0. Moving the
  // flip above this line would reverse the button.
  engine::AudioListener::SetVolume(m_on ? 0.0f : 1.0f);
  m_on = !m_on;
  SaveInt(kSoundOn, m_on ? 1 : 0);
}

void SoundButton::ToggleSprite() {
  m_on = !m_on;
  if (m_spriteSwapper) m_spriteSwapper->SwapSprite();
}

void MusicButton::Start() {
  m_spriteSwapper = gameObject()->GetComponent<SpriteSwapper>();
  // Asks the shared function rather than one key, so the button is right even when only the older
  // "Music" value is stored.
  m_on = MusicSwitchOn();
  if (!m_on && m_spriteSwapper) m_spriteSwapper->SwapSprite();
}

void MusicButton::Toggle() {
  // Flipped before SetMusicSwitch, which swaps those buttons whose m_on differs from the new
  // value. This one already agrees and is passed over, so it is not flipped back.
  m_on = !m_on;
  if (engine::AudioSource* music = BGSoundFXSource()) music->SetVolume(m_on ? 1.0f : 0.0f);
  SetMusicSwitch(m_on);
}

// Changes only the button's state and picture and saves nothing. SetMusicSwitch relies on that
// when it brings other buttons into line; a save from here would call back into it.
void MusicButton::ToggleSprite() {
  m_on = !m_on;
  if (m_spriteSwapper) m_spriteSwapper->SwapSprite();
}

// ---------------------------------------------------------------- music

void BackgroundMusic::Start() {
  bgMusic = engine::Ref<engine::AudioSource>(BGSoundFXSource());
  if (!bgMusic) return;
  // An absent key counts as 0, music on. A value other than 0 or 1 leaves the volume as it is.
  const int music = engine::E().settings.GetInt(kMusic, 0);
  if (music == 0)
    bgMusic->SetVolume(1);
  else if (music == 1)
    bgMusic->SetVolume(0);
}

void SoundController::Start() {
  // The surviving "BGSoundFX" already plays this music: a second source would restart it at
  // every visit of the scene, and leave silence behind when the scene is unloaded.
  engine::Object* shared = engine::E().Find(kBGSoundFX);
  engine::AudioSource* playing = shared ? shared->GetComponent<engine::AudioSource>() : nullptr;
  // The running source is shared only if it is playing the very same clip, compared by path. If it
  // is silent or plays something else, the controller makes its own.
  if (playing && playing->isPlaying() && playing->clip.path == backGround.path) {
    bgMusic = engine::Ref<engine::AudioSource>(playing);
  } else {
    // This source sits on the controller's own object and so goes away with it, unlike the shared
    // one.
    bgMusic = engine::Ref<engine::AudioSource>(gameObject()->AddComponent<engine::AudioSource>());
    bgMusic->clip = backGround;
    bgMusic->loop = true;
    bgMusic->Play();
  }
  const int music = engine::E().settings.GetInt(kMusic, 0);
  // Sets the volume and the two buttons from the stored value; anything but 0 or 1 leaves them as
  // the scene has them.
  if (music == 0 || music == 1) Show(music == 0);
}

// Applies a state without saving it, so SetMusicSwitch can call it on the controllers it finds.
// With true, musicOff is hidden and musicOn shown; false does the reverse.
void SoundController::Show(bool musicPlays) {
  if (bgMusic) bgMusic->SetVolume(musicPlays ? 1.0f : 0.0f);
  SetActive(musicPlays ? musicOff : musicOn, false);
  SetActive(musicPlays ? musicOn : musicOff, true);
}

// As the game's buttons are wired, mute_Btn brings the music back and unmute_Btn silences it.
void SoundController::mute_Btn() {
  // Goes through the shared switch, which saves both keys and calls Show on the active
  // controllers, so nothing more is needed here.
  SetMusicSwitch(true);
}

void SoundController::unmute_Btn() {
  SetMusicSwitch(false);
}

// ---------------------------------------------------------------- the one music switch

bool MusicSwitchOn() {
  engine::Settings& s = engine::E().settings;
  if (s.HasKey(kMusicOn)) return s.GetInt(kMusicOn) == 1;
  return s.GetInt(kMusic, 0) != 1;
}

// Takes MusicSwitchOn's answer as the truth and writes both keys to fit it. If only Music = 1 is
// stored, the answer is off, so music_on = 0 is added. If music_on = 1 stands beside Music = 1,
// the first wins and Music becomes 0.
void ReconcileMusicKeys() {
  engine::Settings& s = engine::E().settings;
  const bool on = MusicSwitchOn();
  const bool agree =
      s.HasKey(kMusicOn) && (s.GetInt(kMusicOn) == 1) == on && s.GetInt(kMusic, 0) == (on ? 0 : 1);
  // Keys that already agree are left alone, which spares a write to storage at each start.
  if (agree) return;
  s.SetInt(kMusicOn, on ? 1 : 0);
  s.SetInt(kMusic, on ? 0 : 1);
  s.Save();
}

// The one place that changes the music: it stores both keys, sets the shared source's volume, then
// updates the controllers and buttons. Inactive objects are not reached.
void SetMusicSwitch(bool on) {
  engine::Settings& s = engine::E().settings;
  s.SetInt(kMusicOn, on ? 1 : 0);
  s.SetInt(kMusic, on ? 0 : 1);
  // Saved once, after both keys are set, so a kill right after the press does not lose the choice
  // or leave the keys in conflict.
  s.Save();
  if (engine::AudioSource* music = BGSoundFXSource()) music->SetVolume(on ? 1.0f : 0.0f);
  // Whichever face the player did not press follows the one they did.
  engine::E().ForEachActive([on](engine::Object& o) {
    for (auto& c : o.components()) {
      // A controller may have a source of its own, not the shared one, so Show sets its volume as
      // well as its buttons.
      if (auto* controller = dynamic_cast<SoundController*>(c.get())) controller->Show(on);
      // Only buttons showing the other state are flipped. ToggleSprite reverses whatever is there,
      // so calling it on a button that already agrees would make it wrong.
      if (auto* button = dynamic_cast<MusicButton*>(c.get()); button && button->m_on != on)
        button->ToggleSprite();
    }
  });
}

// Starts looping at once and does not look at the settings; BackgroundMusic or SoundController
// sets the volume from the stored switch in its Start.
engine::Object* CreateBGSoundFX(engine::Object* parent) {
  engine::Object* o = engine::E().CreateObject(kBGSoundFX, parent);
  auto* source = o->AddComponent<engine::AudioSource>();
  source->clip = MusicClip();
  source->loop = true;
  source->Play();
  return o;
}

// ---------------------------------------------------------------- by name

void RegisterSoundClasses() {
  // Repeated calls register the classes only once.
  static std::once_flag once;
  std::call_once(once, [] {
    using engine::ObjectField;
    using engine::Operation;
    using engine::ValueField;
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    // The strings are what screen templates refer to. Renaming a C++ member is free as long as its
    // string stays the same.
    registry.Register<SpriteSwapper>("SpriteSwapper",
                                     {ValueField("enabledSprite", &SpriteSwapper::enabledSprite),
                                      ValueField("disabledSprite", &SpriteSwapper::disabledSprite)},
                                     {Operation("SwapSprite", &SpriteSwapper::SwapSprite)});
    registry.Register<SoundButton>("SoundButton", {},
                                   {Operation("Toggle", &SoundButton::Toggle),
                                    Operation("ToggleSprite", &SoundButton::ToggleSprite)});
    registry.Register<MusicButton>("MusicButton", {},
                                   {Operation("Toggle", &MusicButton::Toggle),
                                    Operation("ToggleSprite", &MusicButton::ToggleSprite)});
    // Registered without fields or operations: its whole work is done in Start.
    registry.Register<BackgroundMusic>("BackgroundMusic", {}, {});
    registry.Register<SoundController>("SoundController",
                                       {ObjectField("musicOn", &SoundController::musicOn),
                                        ObjectField("musicOff", &SoundController::musicOff)},
                                       {Operation("mute_Btn", &SoundController::mute_Btn),
                                        Operation("unmute_Btn", &SoundController::unmute_Btn),
                                        Operation("on_click", &SoundController::on_click)});
  });
}

// Turns a board cue into the operation of the same name, so watching, throttling and logging apply
// just as in a direct call. NONE, like a value without a case here, plays and records nothing.
void SFXManager::Play(SOUND_CUE cue) {
  switch (cue) {
    case SOUND_CUE::NONE: return;
    case SOUND_CUE::ButtonClickAudio: ButtonClickAudio(); return;
    case SOUND_CUE::SwapAudio: SwapAudio(); return;
    case SOUND_CUE::CookieCrushAudio: CookieCrushAudio(); return;
    case SOUND_CUE::BombBreakerAudio: BombBreakerAudio(); return;
    case SOUND_CUE::BombExplodeAudio: BombExplodeAudio(); return;
    case SOUND_CUE::ColRowBreakerAudio: ColRowBreakerAudio(); return;
    case SOUND_CUE::ColRowBreakerExplodeAudio: ColRowBreakerExplodeAudio(); return;
    case SOUND_CUE::RainbowAudio: RainbowAudio(); return;
    case SOUND_CUE::RainbowExplodeAudio: RainbowExplodeAudio(); return;
    case SOUND_CUE::DropAudio: DropAudio(); return;
    case SOUND_CUE::WaffleExplodeAudio: WaffleExplodeAudio(); return;
    case SOUND_CUE::CageExplodeAudio: CageExplodeAudio(); return;
    case SOUND_CUE::MarshmallowExplodeAudio: MarshmallowExplodeAudio(); return;
    case SOUND_CUE::ChocolateExplodeAudio: ChocolateExplodeAudio(); return;
    case SOUND_CUE::RockCandyExplodeAudio: RockCandyExplodeAudio(); return;
    case SOUND_CUE::GingerbreadAudio: GingerbreadAudio(); return;
    case SOUND_CUE::GingerbreadExplodeAudio: GingerbreadExplodeAudio(); return;
    case SOUND_CUE::CollectibleExplodeAudio: CollectibleExplodeAudio(); return;
    case SOUND_CUE::CollectTargetAudio: CollectTargetAudio(); return;
    case SOUND_CUE::PopupTargetAudio: PopupTargetAudio(); return;
    case SOUND_CUE::PopupCompletedAudio: PopupCompletedAudio(); return;
    case SOUND_CUE::PopupWinAudio: PopupWinAudio(); return;
    case SOUND_CUE::PopupLoseAudio: PopupLoseAudio(); return;
    case SOUND_CUE::PopupNoMatchesAudio: PopupNoMatchesAudio(); return;
    case SOUND_CUE::SingleBoosterAudio: SingleBoosterAudio(); return;
    case SOUND_CUE::RowBoosterAudio: RowBoosterAudio(); return;
    case SOUND_CUE::ColumnBoosterAudio: ColumnBoosterAudio(); return;
    case SOUND_CUE::RainbowBoosterAudio: RainbowBoosterAudio(); return;
    case SOUND_CUE::OvenBoosterAudio: OvenBoosterAudio(); return;
    case SOUND_CUE::amazingAudio: amazingAudio(); return;
    case SOUND_CUE::exellentAudio: exellentAudio(); return;
    case SOUND_CUE::greatAudio: greatAudio(); return;
  }
}
