/*
 * Keeps enabled lights in one process-wide list, from which Light::Active picks the first that
 * belongs to the given World.
 */
#include "engine/render/light.h"

#include <algorithm>
#include <vector>

#include "engine/core/transform.h"

namespace engine {

namespace {

// Enabled lights of every World, in enable order (usually one).
std::vector<Light*>& EnabledLights() {
  static std::vector<Light*> lights;
  return lights;
}

void Forget(Light* light) {
  auto& list = EnabledLights();
  list.erase(std::remove(list.begin(), list.end(), light), list.end());
}

}  // namespace

BH_REFLECT(Light) {
  return TypeBuilder<Light>("Light")
      .Field<&Light::color>("color")
      .Field<&Light::intensity>("intensity")
      .Field<&Light::shadows>("shadows")
      .Field<&Light::shadowStrength>("shadowStrength")
      .Field<&Light::shadowDistance>("shadowDistance")
      .Field<&Light::ambientSky>("ambientSky")
      .Field<&Light::ambientGround>("ambientGround")
      .Build();
}

// The list holds plain pointers, so a light destroyed without a prior OnDisable must still be
// taken out.
Light::~Light() {
  Forget(this);
}

void Light::OnEnable() {
  // Keeps a light from being listed twice and moves a repeated enable to the end: with A, B
  // listed, enabling A again gives B, A.
  Forget(this);
  EnabledLights().push_back(this);
}

void Light::OnDisable() {
  Forget(this);
}

Vector3 Light::direction() const {
  return transform().forward();
}

Light* Light::Active(const World& world) {
  for (Light* l : EnabledLights())
    if (&l->world() == &world) return l;
  return nullptr;
}

}  // namespace engine
