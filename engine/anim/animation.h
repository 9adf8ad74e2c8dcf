#pragma once
// Animation: plays named clips on its object. Clips advance in the late-update phase, before
// game late-updates (execution order −1000), and sample their tracks; events whose time is
// crossed call operations by name on the object's components.
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/type_info.h"

namespace engine {

class Animation : public Component {
  BH_OBJECT(Animation, Component)

  /// The default clip.
  Ref<AnimationClip> clip;
  std::vector<Ref<AnimationClip>> clips;
  bool playAutomatically = false;

  /// Plays the default clip; a clip already playing continues from where it is.
  void Play();
  /// Plays the clip of that name (the default or one in `clips`); false when there is none.
  bool Play(std::string_view name);
  /// Sets the playing clip's time back to its start.
  void Rewind();
  void Stop();
  bool isPlaying() const { return playing_; }
  bool IsPlaying(std::string_view name) const;
  /// Seconds into the current clip.
  float time() const { return time_; }
  const AnimationClip* currentClip() const { return current_.Get(); }

  void Start() override;
  void LateUpdate() override;

 private:
  void Begin(AnimationClip* c);
  void FireEvents(const AnimationClip& c, float from, float to);

  Ref<AnimationClip> current_;
  float time_ = 0;
  bool playing_ = false;
};

/// Animator: float and bool parameters read by game code and by root motion. The root motion of
/// one animation step is the object's forward times `rootMotionSpeed`(the float parameter
/// `rootMotionParameter`) times the frame time.
class Animator : public Component {
  BH_OBJECT(Animator, Component)

  std::string rootMotionParameter;
  /// Parameter value → root speed in units per second.
  AnimationCurve rootMotionSpeed;
  /// When set, the root displacement moves the object itself.
  bool applyRootMotion = false;

  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  /// World displacement of the last animation step.
  Vector3 deltaPosition() const { return deltaPosition_; }
  /// Raised after each animation step, once deltaPosition is known.
  Event<> OnAnimatorMoveEvent;

  void LateUpdate() override;

 private:
  std::vector<std::pair<std::string, float>> floats_;
  std::vector<std::pair<std::string, bool>> bools_;
  Vector3 deltaPosition_{0, 0, 0};
};

}  // namespace engine
