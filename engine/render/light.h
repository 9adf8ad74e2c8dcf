#pragma once
// Light: the scene's directional light (the sun). It shines along its Transform's forward;
// the render system uses the first enabled light of its World. Plain state.
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"

namespace engine {

class Light : public Component {
  BH_OBJECT(Light, Component)

  Color color{1.0f, 0.96f, 0.86f};
  /// Multiplies `color`.
  float intensity = 0.75f;
  bool shadows = true;
  /// 0: no visible shadow, 1: shadowed faces get ambient light only.
  float shadowStrength = 0.6f;
  /// Largest half size of the shadowed cube around the view's focus, metres; the renderer
  /// shrinks it to the ground the camera sees.
  float shadowDistance = 25.0f;
  /// Hemisphere ambient: faces pointing up get ambientSky, faces pointing down ambientGround.
  Color ambientSky{0.52f, 0.56f, 0.64f};
  Color ambientGround{0.38f, 0.36f, 0.35f};

  /// The direction the light travels (unit), the Transform's forward.
  Vector3 direction() const;

  /// The first enabled light of `world` (enable order), or nullptr.
  static Light* Active(const World& world);

  void OnEnable() override;
  void OnDisable() override;
  ~Light() override;
};

}  // namespace engine
