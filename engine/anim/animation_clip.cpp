/*
 * Turns a clip's tracks into changes on live objects, and converts tracks and events to and from
 * JSON. Sample finds each track's target by path, evaluates the curve and hands the value to
 * Apply, which splits the property text and writes one axis or colour channel. Nothing is cached
 * between calls, so each Sample looks up the paths and parses the property texts again.
 */
#include "engine/anim/animation_clip.h"

#include "engine/core/world.h"
#include "engine/log/log.h"

namespace engine {

// These names are the keys a clip file uses under "fields". The asset loader fails on a key it
// does not know, so renaming one breaks the files that use it.
BH_REFLECT(AnimationClip) {
  return TypeBuilder<AnimationClip>("AnimationClip")
      .Field<&AnimationClip::length>("length")
      .Field<&AnimationClip::loop>("loop")
      .Field<&AnimationClip::tracks>("tracks")
      .Field<&AnimationClip::events>("events")
      .Build();
}

namespace {

// Only the first character after the dot counts: "scale.y" has its dot at index 5 and 'y' at 6,
// giving 1. No dot, nothing after it or another letter gives -1.
int AxisOf(const std::string& property, size_t dot) {
  if (dot == std::string::npos || dot + 1 >= property.size()) return -1;
  switch (property[dot + 1]) {
    case 'x':
    case 'r':
      return 0;
    case 'y':
    case 'g':
      return 1;
    case 'z':
    case 'b':
      return 2;
    case 'a':
      return 3;
    default:
      return -1;
  }
}

void Apply(GameObject& target, const std::string& property, float v) {
  Transform& t = target.transform();
  const size_t dot = property.find('.');
  const std::string group = property.substr(0, dot);
  // "alpha" needs no dot, so it gets channel 3 directly. Position, scale and rotation refuse 3, as
  // their vectors end at index 2.
  const int axis = group == "alpha" ? 3 : AxisOf(property, dot);
  if (axis < 0) return;
  if (group == "position" && axis < 3) {
    Vector3 p = t.localPosition();
    p[axis] = v;
    t.SetLocalPosition(p);
  } else if (group == "scale" && axis < 3) {
    Vector3 s = t.localScale();
    s[axis] = v;
    t.SetLocalScale(s);
  } else if (group == "rotation" && axis < 3) {
    Vector3 e = t.localEulerAngles();
    e[axis] = v;
    t.SetLocalEulerAngles(e);
  } else if (group == "color" || group == "alpha") {
    for (const auto& c : target.components())
      if (auto* ct = dynamic_cast<ColorTarget*>(c.get())) {
        Color col = ct->GetColor();
        float* ch[4] = {&col.r, &col.g, &col.b, &col.a};
        *ch[axis] = v;
        ct->SetColor(col);
      }
  }
}

}  // namespace

void AnimationClip::Sample(GameObject& root, float t) const {
  for (const AnimationTrack& track : tracks) {
    Transform* node = track.path.empty() ? &root.transform() : root.transform().Find(track.path);
    // A path that finds nothing skips that track alone. Tracks run in list order, so the later of
    // two on the same property wins.
    if (!node) continue;
    Apply(node->gameObject(), track.property, track.curve.Evaluate(t));
  }
}

FieldOps FieldTraits<AnimationTrack>::MakeOps() {
  return {"track", &Copy, nullptr,
          [](const void* f, nlohmann::ordered_json& out) {
            const auto& t = *static_cast<const AnimationTrack*>(f);
            nlohmann::ordered_json curve;
            FieldOpsFor<AnimationCurve>()->write(&t.curve, curve);
            out = {{"path", t.path}, {"property", t.property}, {"curve", curve}};
          },
          [](const nlohmann::json& in, void* f, LoadContext& ctx, std::string& error) {
            auto& t = *static_cast<AnimationTrack*>(f);
            if (!in.is_object() || !in.contains("property") || !in["property"].is_string() ||
                !in.contains("curve")) {
              error = "expected a track {\"path\", \"property\", \"curve\"}, got " +
                      fields::Describe(in);
              return false;
            }
            // A missing path means the object itself. Both texts are stored before the curve is
            // read, so a bad curve returns false with them already changed.
            t.path = in.value("path", std::string());
            t.property = in["property"].get<std::string>();
            return FieldOpsFor<AnimationCurve>()->read(in["curve"], &t.curve, ctx, error);
          }};
}

FieldOps FieldTraits<AnimationEvent>::MakeOps() {
  return {"animationEvent", &Copy, nullptr,
          [](const void* f, nlohmann::ordered_json& out) {
            const auto& e = *static_cast<const AnimationEvent*>(f);
            out = {{"time", e.time}, {"function", e.function}};
          },
          [](const nlohmann::json& in, void* f, LoadContext&, std::string& error) {
            auto& e = *static_cast<AnimationEvent*>(f);
            if (!in.is_object() || !in.contains("time") || !in["time"].is_number() ||
                !in.contains("function") || !in["function"].is_string()) {
              error = "expected an event {\"time\", \"function\"}, got " + fields::Describe(in);
              return false;
            }
            e.time = in["time"].get<float>();
            e.function = in["function"].get<std::string>();
            return true;
          }};
}

}  // namespace engine
