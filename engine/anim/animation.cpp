/*
 * Plays clips on a game object and turns an animation parameter into root motion. Animation keeps
 * one current clip and its time: the Play calls choose the clip, and LateUpdate advances it, fires
 * the events passed and samples the pose. Animator stores named floats and bools; its LateUpdate
 * maps one float through a curve to a forward speed.
 */
#include "engine/anim/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/log/log.h"

namespace engine {

// Play is overloaded, so the cast selects the form without arguments.
BH_REFLECT(Animation) {
  return TypeBuilder<Animation>("Animation")
      .Order(-1000)
      .Field<&Animation::clip>("clip")
      .Field<&Animation::clips>("clips")
      .Field<&Animation::playAutomatically>("playAutomatically")
      .Operation("Play", static_cast<void (Animation::*)()>(&Animation::Play))
      .Operation("Rewind", &Animation::Rewind)
      .Operation("Stop", &Animation::Stop)
      .Build();
}

BH_REFLECT(Animator) {
  return TypeBuilder<Animator>("Animator")
      .Order(-1000)
      .Field<&Animator::rootMotionParameter>("rootMotionParameter")
      .Field<&Animator::rootMotionSpeed>("rootMotionSpeed")
      .Field<&Animator::applyRootMotion>("applyRootMotion")
      .Build();
}

void Animation::Start() {
  if (playAutomatically && clip) Play();
}

void Animation::Begin(AnimationClip* c) {
  // Playing the clip that is already running keeps its time, so repeated calls don't hold it at
  // the start.
  if (current_.Get() != c || !playing_) time_ = 0;
  current_ = c;
  playing_ = true;
}

void Animation::Play() {
  if (!clip) {
    log::Error("anim: {0} has no default clip to play", Name());
    return;
  }
  Begin(clip.Get());
}

bool Animation::Play(std::string_view name) {
  // The default clip is tried first and wins over a namesake in the list. An unknown name leaves
  // the current playback as it was.
  if (clip && clip->Name() == name) {
    Begin(clip.Get());
    return true;
  }
  for (const auto& c : clips)
    if (c && c->Name() == name) {
      Begin(c.Get());
      return true;
    }
  log::Error("anim: {0} has no clip named {1}", Name(), name);
  return false;
}

void Animation::Rewind() {
  time_ = 0;
}

void Animation::Stop() {
  playing_ = false;
  time_ = 0;
}

bool Animation::IsPlaying(std::string_view name) const {
  return playing_ && current_ && current_->Name() == name;
}

void Animation::FireEvents(const AnimationClip& c, float from, float to) {
  for (const AnimationEvent& e : c.events) {
    // The window excludes its start, so an event at 0.1 fires in the frame 0 to 0.1 and not again
    // in 0.1 to 0.2. A start of exactly 0 is included, or events at time 0 would be missed.
    bool crossed = (from == 0.0f ? e.time >= from : e.time > from) && e.time <= to;
    if (!crossed) continue;
    for (size_t i = 0; i < gameObject().components().size(); ++i) {
      Component& comp = *gameObject().components()[i];
      if (const OperationInfo* op = comp.Type().FindOperation(e.function)) op->call(comp, {});
    }
  }
}

void Animation::LateUpdate() {
  AnimationClip* c = current_.Get();
  if (!playing_ || !c) return;
  // The floor keeps fmod's divisor above zero for an empty clip.
  const float length = std::max(c->length, 1e-6f);
  const float from = time_;
  float to = time_ + Time::deltaTime();
  if (to >= length) {
    FireEvents(*c, from, length);
    if (c->loop) {
      // With length 1, time 0.9 and a step of 0.3, events up to 1 fire first, then those from 0 to
      // 0.2.
      to = std::fmod(to, length);
      FireEvents(*c, 0.0f, to);
    } else {
      to = length;
      playing_ = false;
    }
  } else {
    FireEvents(*c, from, to);
  }
  // A finished clip resets its time for the next Play, yet is still sampled at its end, so the
  // last pose stays.
  time_ = playing_ ? to : 0.0f;
  c->Sample(gameObject(), to);
}

void Animator::SetFloat(std::string_view name, float value) {
  for (auto& [n, v] : floats_)
    if (n == name) {
      v = value;
      return;
    }
  floats_.emplace_back(std::string(name), value);
}

float Animator::GetFloat(std::string_view name) const {
  for (const auto& [n, v] : floats_)
    if (n == name) return v;
  // A parameter never set reads as 0.
  return 0.0f;
}

void Animator::SetBool(std::string_view name, bool value) {
  for (auto& [n, v] : bools_)
    if (n == name) {
      v = value;
      return;
    }
  bools_.emplace_back(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const {
  for (const auto& [n, v] : bools_)
    if (n == name) return v;
  return false;
}

void Animator::LateUpdate() {
  float speed =
      rootMotionParameter.empty() ? 0.0f : rootMotionSpeed.Evaluate(GetFloat(rootMotionParameter));
  // Stored even when applyRootMotion is off; the event comes after any move.
  deltaPosition_ = transform().forward() * (speed * Time::deltaTime());
  if (applyRootMotion) transform().Translate(deltaPosition_);
  OnAnimatorMoveEvent.Invoke();
}

}  // namespace engine
