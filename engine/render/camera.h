#pragma once
// Camera: a perspective view from its object, looking along the Transform's forward (+z) with
// its up as the screen's top. Plain state; the render system draws from the enabled camera
// with the highest `depth`, and game code projects through Camera::main().
//
// Viewport coordinates run 0..1 from the bottom-left; screen coordinates are pixels from the
// bottom-left with y up. The aspect ratio is the screen's (Input::ScreenWidth/Height), which
// the window layer keeps equal to the drawing surface.
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "engine/render/camera_math.h"

namespace engine {

class Camera : public Component {
  BH_OBJECT(Camera, Component)

  /// Vertical field of view, degrees (on a screen at least as wide as tall).
  float fieldOfView = 50.0f;
  /// On a screen taller than wide (a phone held upright), how far the vertical field of view
  /// opens so the view keeps its width: 0 keeps `fieldOfView`, 1 keeps the horizontal field of
  /// view equal to `fieldOfView` (at most 100 degrees vertically).
  float portraitWidthFit = 0.0f;
  /// Metres, 0 < nearClip < farClip.
  float nearClip = 0.3f;
  float farClip = 300.0f;
  /// Candidate for Camera::main().
  bool isMain = true;
  /// Among enabled cameras, the highest depth is drawn (ties: the earliest enabled), so a
  /// focus camera with a higher depth takes over while it is enabled.
  float depth = 0.0f;
  /// Background gradient, bottom of the screen to top.
  Color skyTop{0.53f, 0.75f, 0.93f};
  Color skyBottom{0.88f, 0.94f, 0.98f};
  /// Linear distance fog in the sky's bottom colour; none before fogStart metres, full at
  /// fogEnd.
  bool fogEnabled = false;
  float fogStart = 60.0f;
  float fogEnd = 140.0f;

  /// The vertical field of view used for a screen of `aspect` (width / height), degrees.
  float EffectiveFieldOfView(float aspect) const;

  /// The first enabled camera with isMain in the current World (enable order), or nullptr.
  static Camera* main();
  /// The camera the render system of `world` draws from: the enabled camera with the highest
  /// depth, or nullptr.
  static Camera* Rendering(const World& world);

  /// Width / height of the screen (Input::ScreenWidth / ScreenHeight of this camera's world).
  float aspect() const;
  Matrix4 viewMatrix() const;
  Matrix4 projectionMatrix() const;

  /// World point → viewport: x, y in 0..1 from the bottom-left (outside when off screen),
  /// z = metres ahead of the camera along its view direction (negative behind it).
  Vector3 WorldToViewportPoint(const Vector3& point) const;
  /// World point → screen pixels (x, y from the bottom-left), z as above.
  Vector3 WorldToScreenPoint(const Vector3& point) const;
  /// Ray from the near plane through a viewport point (x, y in 0..1; z ignored).
  CameraRay ViewportPointToRay(const Vector3& viewport) const;
  /// Ray through a screen pixel (x, y from the bottom-left; z ignored), e.g. the pointer.
  CameraRay ScreenPointToRay(const Vector3& screen) const;

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;
};

}  // namespace engine
