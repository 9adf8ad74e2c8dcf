/*
 * Keeps a process-wide list of enabled cameras and turns one camera's fields into the matrices
 * that the point and ray conversions hand to camera_math. OnEnable adds to the list, while
 * OnDisable and the destructor remove from it; main() and Rendering() scan it and filter by world.
 * Screen size is read from the world's input module on each call, so a resize shows up in the next
 * projection without any notification.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace engine {

namespace {

// Enabled cameras of every World, in enable order. Few and rarely changed, so a plain list;
// Camera::main() works without a render system (headless runs project too).
std::vector<Camera*>& EnabledCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

// Removing a camera that is not listed does nothing, so callers need not check first.
void Forget(Camera* camera) {
  auto& list = EnabledCameras();
  list.erase(std::remove(list.begin(), list.end(), camera), list.end());
}

// Pixels, from the World's input module (the default size without one).
Vector2 ScreenSize(const World& world) {
  const InputSystem* input = InputSystem::Find(world);
  if (!input) {
    return {static_cast<float>(InputSystem::kDefaultScreenWidth),
            static_cast<float>(InputSystem::kDefaultScreenHeight)};
  }
  return {static_cast<float>(input->screenWidth()), static_cast<float>(input->screenHeight())};
}

}  // namespace

BH_REFLECT(Camera) {
  return TypeBuilder<Camera>("Camera")
      .Field<&Camera::fieldOfView>("fieldOfView")
      .Field<&Camera::portraitWidthFit>("portraitWidthFit")
      .Field<&Camera::nearClip>("nearClip")
      .Field<&Camera::farClip>("farClip")
      .Field<&Camera::isMain>("isMain")
      .Field<&Camera::depth>("depth")
      .Field<&Camera::skyTop>("skyTop")
      .Field<&Camera::skyBottom>("skyBottom")
      .Field<&Camera::fogEnabled>("fogEnabled")
      .Field<&Camera::fogStart>("fogStart")
      .Field<&Camera::fogEnd>("fogEnd")
      .Build();
}

// The list holds plain pointers it does not own; a camera destroyed while still listed would leave
// the lookups reading freed memory.
Camera::~Camera() {
  Forget(this);
}

void Camera::OnEnable() {
  // Removing first prevents a double entry and puts a re-enabled camera at the back, behind the
  // others in enable order.
  Forget(this);
  EnabledCameras().push_back(this);
}

void Camera::OnDisable() {
  Forget(this);
}

Camera* Camera::main() {
  const World* world = World::CurrentOrNull();
  // `depth` plays no part here. Without a current World the comparison is against null and matches
  // no camera, so the result is nullptr.
  for (Camera* c : EnabledCameras())
    if (c->isMain && &c->world() == world) return c;
  return nullptr;
}

Camera* Camera::Rendering(const World& world) {
  Camera* best = nullptr;
  // The strict comparison keeps the earlier camera when depths are equal.
  for (Camera* c : EnabledCameras())
    if (&c->world() == &world && (!best || c->depth > best->depth)) best = c;
  return best;
}

float Camera::aspect() const {
  const Vector2 size = ScreenSize(world());
  return size.y > 0.0f ? size.x / size.y : 1.0f;
}

Matrix4 Camera::viewMatrix() const {
  const Transform& t = transform();
  return MakeViewMatrix(t.position(), t.rotation());
}

Matrix4 Camera::projectionMatrix() const {
  // Both planes are forced into a usable order, since equal planes would divide by zero in the
  // projection. For example nearClip 0.3 with farClip 0.1 gives a far plane of 0.303.
  const float nearPlane = std::max(nearClip, 1e-3f);
  const float farPlane = std::max(farClip, nearPlane * 1.01f);
  return MakePerspective(EffectiveFieldOfView(aspect()), aspect(), nearPlane, farPlane);
}

float Camera::EffectiveFieldOfView(float aspect) const {
  const float fit = math::Clamp01(portraitWidthFit);
  // Landscape and square screens, a zero aspect and a fit of 0 all keep the plain field of view;
  // this also keeps zero out of the division below.
  if (aspect >= 1.0f || aspect <= 0.0f || fit <= 0.0f) return fieldOfView;
  // The tangent of the half angle scales with 1 / aspect. With fieldOfView 50, aspect 0.5 and fit
  // 1: tan 25° = 0.466, divided by 0.5 is 0.933, which gives about 86 degrees; fit 0.5 gives about
  // 68. The cap is the larger of 100 and fieldOfView, so a camera already set wider than 100 is
  // not narrowed.
  const float halfTan = std::tan(glm::radians(fieldOfView) * 0.5f);
  const float keepWidth = glm::degrees(2.0f * std::atan(halfTan / aspect));
  return std::min(math::Lerp(fieldOfView, keepWidth, fit), std::max(fieldOfView, 100.0f));
}

Vector3 Camera::WorldToViewportPoint(const Vector3& point) const {
  return WorldToViewport(point, viewMatrix(), projectionMatrix());
}

Vector3 Camera::WorldToScreenPoint(const Vector3& point) const {
  const Vector2 size = ScreenSize(world());
  const Vector3 v = WorldToViewportPoint(point);
  return {v.x * size.x, v.y * size.y, v.z};
}

CameraRay Camera::ViewportPointToRay(const Vector3& viewport) const {
  // The `engine::` prefix is needed because the member function of the same name hides the free
  // one.
  return engine::ViewportPointToRay(Vector2(viewport), viewMatrix(), projectionMatrix());
}

CameraRay Camera::ScreenPointToRay(const Vector3& screen) const {
  const Vector2 size = ScreenSize(world());
  // Divisors of at least 1 keep a zero-sized screen from producing infinities.
  return ViewportPointToRay(
      Vector3(screen.x / std::max(size.x, 1.0f), screen.y / std::max(size.y, 1.0f), 0));
}

}  // namespace engine
