#pragma once
// Camera matrices for the game's left-handed, y-up world: a camera looks along its own +z,
// +x is the screen's right and +y its top. Viewport positions run 0..1 from the bottom-left.
#include "engine/math/math.h"

namespace engine {

/// World → view matrix of a camera at `position` with `rotation`; it looks along
/// rotation × (0, 0, 1) with rotation × (0, 1, 0) as up. View space: +z ahead, +x right.
Matrix4 MakeViewMatrix(const Vector3& position, const Quaternion& rotation);

/// Perspective projection, vertical field of view in degrees, aspect = width / height, clip
/// distances in metres (0 < near < far). GL depth range −1..1.
Matrix4 MakePerspective(float fovYDegrees, float aspect, float nearClip, float farClip);

/// Orthographic projection showing `halfHeight` metres above and below the view centre.
Matrix4 MakeOrthographic(float halfHeight, float aspect, float nearClip, float farClip);

/// World point → viewport: x, y in 0..1 from the bottom-left (outside that range when off
/// screen), z = distance ahead of the camera along its view direction (negative: behind).
Vector3 WorldToViewport(const Vector3& point, const Matrix4& view, const Matrix4& projection);

struct CameraRay {
  Vector3 origin;
  /// Unit length.
  Vector3 direction;
};

/// Ray from the near plane through a viewport point (x, y in 0..1 from the bottom-left).
CameraRay ViewportPointToRay(const Vector2& viewport, const Matrix4& view,
                             const Matrix4& projection);

}  // namespace engine
