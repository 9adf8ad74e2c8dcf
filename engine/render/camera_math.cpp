/*
 * Builds left-handed view and projection matrices and maps positions between world and viewport.
 * The two mappings run in opposite directions through the same projection × view product, so both
 * must be given the same pair of matrices. The ray code depends on the −1..1 clip depth chosen by
 * the projection builders.
 */
#include "engine/render/camera_math.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// The conjugate equals the inverse only for a unit quaternion, hence the normalize.
Matrix4 MakeViewMatrix(const Vector3& position, const Quaternion& rotation) {
  // Inverse of the camera's rigid transform: rotate by the conjugate after moving to it.
  const Matrix4 inverseRotation = glm::mat4_cast(glm::conjugate(glm::normalize(rotation)));
  return inverseRotation * glm::translate(Matrix4(1.0f), -position);
}

Matrix4 MakePerspective(float fovYDegrees, float aspect, float nearClip, float farClip) {
  return glm::perspectiveLH_NO(glm::radians(fovYDegrees), aspect, nearClip, farClip);
}

Matrix4 MakeOrthographic(float halfHeight, float aspect, float nearClip, float farClip) {
  const float halfWidth = halfHeight * aspect;
  return glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearClip, farClip);
}

Vector3 WorldToViewport(const Vector3& point, const Matrix4& view, const Matrix4& projection) {
  const Vector4 viewPos = view * Vector4(point, 1.0f);
  const Vector4 clip = projection * viewPos;
  // A point on the camera plane has no projection; report the centre at distance 0.
  if (std::abs(clip.w) < 1e-12f) return {0.5f, 0.5f, viewPos.z};
  // With a perspective matrix w is the distance ahead, so a point behind the camera has negative w
  // and comes out mirrored in x and y; check the sign of z before using them.
  const Vector3 ndc = Vector3(clip) / clip.w;
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, viewPos.z};
}

CameraRay ViewportPointToRay(const Vector2& viewport, const Matrix4& view,
                             const Matrix4& projection) {
  const Matrix4 inverse = glm::inverse(projection * view);
  const Vector2 ndc = viewport * 2.0f - 1.0f;
  // Depth −1 is the near plane and 1 the far plane. Viewport x 0.75 becomes 0.5 here, and each
  // unprojected point needs its own divide by w before the two can be subtracted.
  Vector4 nearPoint = inverse * Vector4(ndc, -1.0f, 1.0f);
  Vector4 farPoint = inverse * Vector4(ndc, 1.0f, 1.0f);
  const Vector3 a = Vector3(nearPoint) / nearPoint.w;
  const Vector3 b = Vector3(farPoint) / farPoint.w;
  return {a, glm::normalize(b - a)};
}

}  // namespace engine
