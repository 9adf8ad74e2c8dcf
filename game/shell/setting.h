#pragma once
// The settings panel and its buttons.
//
// Setting keeps two persisted switches, sound ("Sound") and vibration ("Vibrate"), stored as 1
// or 0 and on when absent, shows their icons, and opens and closes with the animation clips
// "Setting_Open" and "Setting_Close" on the gear button. The AudioManager and AudioPlayer stay
// silent while sound is off; Vibrate() buzzes only while vibration is on. MuteBtn toggles the
// AudioPlayer's mute; SettingBtn shows and hides a content object.
#include <string>

#include "engine/anim/animation.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/ui/ui_components.h"

class Setting : public engine::Component {
  BH_OBJECT(Setting, engine::Component)

  static constexpr const char* vibrationKey = "Vibrate";
  static constexpr const char* soundKey = "Sound";

  engine::Ref<engine::Image> vibrationIcon;
  engine::Ref<engine::Image> soundIcon;
  std::string vibrateOff;
  std::string vibrateOn;
  std::string soundOff;
  std::string soundOn;
  engine::Ref<engine::Animation> anim;

  static inline bool isVibrationOn = true;
  static inline bool isSoundOn = true;
  /// The music's switch (the mute button, stored by AudioPlayer), read with the others so that
  /// a frame's sound checks need no store read.
  static inline bool isMusicOn = true;

  /// Pulse lengths, milliseconds, of the moments that buzz.
  static constexpr int kItemsReleasedPulse = 25;
  static constexpr int kDeliveryPulse = 15;
  static constexpr int kBuildingCompletedPulse = 60;
  /// One haptic pulse of `milliseconds` while the vibration switch is on; nothing when off.
  static void Vibrate(int milliseconds);

  /// Reads both switches from the store into the statics.
  static void LoadStored();

  void Awake() override;
  void OnGearClick();
  void OnVibrateClick();
  void OnSoundClick();

  bool IsOpen() const { return isOpen; }

 private:
  void ShowIcons();
  bool isOpen = false;
};

class MuteBtn : public engine::Component {
  BH_OBJECT(MuteBtn, engine::Component)
  engine::Ref<engine::Image> muteImage;
  std::string muteSprite;
  std::string unMuteSprite;
  void Start() override { ShowState(); }
  void OnClick();

 private:
  void ShowState();
};

class SettingBtn : public engine::Component {
  BH_OBJECT(SettingBtn, engine::Component)
  engine::Ref<engine::GameObject> content;
  void Start() override;
  void OnClick();
};
