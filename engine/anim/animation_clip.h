#pragma once
// Animation clips: keyed curves on an object tree, played by the Animation component.
//
// Data-asset JSON:
//   {"asset": "AnimationClip", "name": "UI_bounce", "fields": {
//      "length": 0.3, "loop": false,
//      "tracks": [{"path": "", "property": "scale.x", "curve": [[0, 1], [0.15, 1.2], [0.3, 1]]}],
//      "events": [{"time": 0.3, "function": "OnBounced"}]}}
// Properties: position.x|y|z, rotation.x|y|z (local Euler degrees), scale.x|y|z,
// color.r|g|b|a, alpha (the same as color.a). `path` names a descendant ("" is the object).
#include <string>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/core/asset.h"
#include "engine/math/math.h"

namespace engine {

class GameObject;

/// Implemented by components whose colour an animation can key (UI graphics, renderers).
class ColorTarget {
 public:
  virtual ~ColorTarget() = default;
  virtual Color GetColor() const = 0;
  virtual void SetColor(const Color& color) = 0;
};

struct AnimationTrack {
  std::string path;
  std::string property;
  AnimationCurve curve;
  bool operator==(const AnimationTrack&) const = default;
};

struct AnimationEvent {
  float time = 0;
  /// A reflected operation called on every component of the animated object that has it.
  std::string function;
  bool operator==(const AnimationEvent&) const = default;
};

template <>
struct FieldTraits<AnimationTrack> : PlainFieldTraits<AnimationTrack> {
  static FieldOps MakeOps();
};
template <>
struct FieldTraits<AnimationEvent> : PlainFieldTraits<AnimationEvent> {
  static FieldOps MakeOps();
};

class AnimationClip : public Asset {
  BH_OBJECT(AnimationClip, Asset)
  float length = 1.0f;  // seconds
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;

  /// Applies every track at time `t` (seconds) to `root` and its descendants.
  void Sample(GameObject& root, float t) const;
};

}  // namespace engine
