/*
 * Loads the sound, vibration and music switches into statics, so code without a Setting instance
 * can read them, and lets button clicks change them. A click on the sound or vibration button
 * flips the static, writes it to the store and then redraws the icons from it. The mute button
 * keeps no state of its own: it asks the AudioPlayer to change and then shows what that reports.
 */
#include "game/shell/setting.h"

#include "engine/input/haptics.h"
#include "engine/log/log.h"
#include "engine/storage/key_value_store.h"
#include "game/shell/audio_player.h"
#include "game/shell/stored_flags.h"

void Setting::LoadStored() {
  // The default of 1 leaves a switch on for a player who has never touched it; a stored number
  // other than 1 reads as off.
  isVibrationOn = engine::Store::GetInt(vibrationKey, 1) == 1;
  isSoundOn = engine::Store::GetInt(soundKey, 1) == 1;
  // The store holds the mute, the opposite of this switch, hence the negation: a missing key means
  // not muted, so music on.
  isMusicOn = !StoredFlags::GetBool(AudioPlayer::kMuteKey, false);
}

void Setting::Vibrate(int milliseconds) {
  if (isVibrationOn) engine::Haptics::Pulse(milliseconds);
}

void Setting::Awake() {
  isOpen = false;
  LoadStored();
  ShowIcons();
}

void Setting::ShowIcons() {
  if (vibrationIcon) vibrationIcon->sprite = isVibrationOn ? vibrateOn : vibrateOff;
  if (soundIcon) soundIcon->sprite = isSoundOn ? soundOn : soundOff;
}

void Setting::OnGearClick() {
  if (anim) {
    const char* clip = isOpen ? "Setting_Close" : "Setting_Open";
    if (!anim->Play(clip))
      engine::log::Error("settings: Setting on '{0}': no animation clip '{1}'", gameObject().Name(),
                         clip);
  }
  // Flips even without an animation or when the clip is missing, so the next click asks for the
  // opposite clip.
  isOpen = !isOpen;
}

void Setting::OnVibrateClick() {
  isVibrationOn = !isVibrationOn;
  engine::Store::SetInt(vibrationKey, isVibrationOn ? 1 : 0);
  ShowIcons();
}

void Setting::OnSoundClick() {
  isSoundOn = !isSoundOn;
  engine::Store::SetInt(soundKey, isSoundOn ? 1 : 0);
  ShowIcons();
}

void MuteBtn::ShowState() {
  if (muteImage) muteImage->sprite = AudioPlayer::SettingMute() ? muteSprite : unMuteSprite;
}

void MuteBtn::OnClick() {
  if (AudioPlayer* player = AudioPlayer::Instance.Get())
    player->ChangeMute();
  else
    engine::log::Error("audio: MuteBtn on '{0}' found no AudioPlayer", gameObject().Name());
  // Runs after the change so that the image shows the new state; without a player it just redraws
  // the current one.
  ShowState();
}

void SettingBtn::Start() {
  if (content) content->SetActive(false);
}

void SettingBtn::OnClick() {
  // Toggles from the object's own flag instead of a remembered one, so content shown or hidden
  // elsewhere still flips on the first click.
  if (content) content->SetActive(!content->activeSelf());
}

BH_REFLECT(Setting) {
  return engine::TypeBuilder<Setting>("Setting")
      .Field<&Setting::vibrationIcon>("vibrationIcon")
      .Field<&Setting::soundIcon>("soundIcon")
      .Field<&Setting::vibrateOff>("vibrateOff")
      .Field<&Setting::vibrateOn>("vibrateOn")
      .Field<&Setting::soundOff>("soundOff")
      .Field<&Setting::soundOn>("soundOn")
      .Field<&Setting::anim>("anim")
      .Operation("OnGearClick", &Setting::OnGearClick)
      .Operation("OnVibrateClick", &Setting::OnVibrateClick)
      .Operation("OnSoundClick", &Setting::OnSoundClick)
      .Build();
}

BH_REFLECT(MuteBtn) {
  return engine::TypeBuilder<MuteBtn>("MuteBtn")
      .Field<&MuteBtn::muteImage>("muteImage")
      .Field<&MuteBtn::muteSprite>("muteSprite")
      .Field<&MuteBtn::unMuteSprite>("unMuteSprite")
      .Operation("OnClick", &MuteBtn::OnClick)
      .Build();
}

BH_REFLECT(SettingBtn) {
  return engine::TypeBuilder<SettingBtn>("SettingBtn")
      .Field<&SettingBtn::content>("content")
      .Operation("OnClick", &SettingBtn::OnClick)
      .Build();
}
