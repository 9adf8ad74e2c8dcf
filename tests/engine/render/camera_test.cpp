// Camera components without GL: which camera is main, and the projection maths.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "tests/support/world_fixture.h"

namespace engine {
namespace {

// No test here steps the world: enabling, disabling, moving or destroying must show in the very
// next query.
class CameraTest : public testkit::WorldTest {
 protected:
  // The object stays inactive until isMain is set, so the camera is first enabled with its final
  // flag. The order of calls is therefore the order in which cameras are enabled, which main() and
  // the ties in Rendering() depend on.
  Camera* MakeCamera(const char* name, bool isMain = true) {
    GameObject* go = MakeInactive(name);
    auto* camera = go->AddComponent<Camera>();
    camera->isMain = isMain;
    go->SetActive(true);
    return camera;
  }
};

TEST_F(CameraTest, MainIsTheFirstEnabledMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* side = MakeCamera("Side", false);
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* a = MakeCamera("A");
  Camera* b = MakeCamera("B");
  EXPECT_EQ(Camera::main(), a);

  a->SetEnabled(false);
  EXPECT_EQ(Camera::main(), b);
  // Enable order decides: A comes back behind B.
  a->SetEnabled(true);
  EXPECT_EQ(Camera::main(), b);

  // Deactivating the object counts like disabling the camera: B drops out and A, enabled again
  // earlier, is next.
  b->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), a);
  world().DestroyImmediate(&a->gameObject());
  // Side is still enabled, but without isMain it is no fallback, so the result is null.
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_TRUE(side->enabled());
}

TEST_F(CameraTest, MainBelongsToTheCurrentWorld) {
  Camera* a = MakeCamera("A");
  {
    // Constructing a world makes it current, and its destruction at the end of this block makes
    // the fixture's world current again, which the last check relies on.
    World other;  // now the current world, without cameras
    EXPECT_EQ(Camera::main(), nullptr);
    // isMain is left at its default here, and main() finds this camera, so a new camera is a main
    // one unless told otherwise.
    other.CreateGameObject("Other")->AddComponent<Camera>();
    EXPECT_NE(Camera::main(), a);
    EXPECT_NE(Camera::main(), nullptr);
  }
  EXPECT_EQ(Camera::main(), a);
}

TEST_F(CameraTest, RenderingCameraHasTheHighestDepth) {
  Camera* a = MakeCamera("A");
  Camera* focus = MakeCamera("Focus", false);
  focus->depth = 1;
  // Depth alone decides here: Focus is not a main camera, yet its depth of 1 beats A's default.
  EXPECT_EQ(Camera::Rendering(world()), focus);
  focus->SetEnabled(false);
  EXPECT_EQ(Camera::Rendering(world()), a);
  Camera* tie = MakeCamera("Tie");
  EXPECT_EQ(Camera::Rendering(world()), a) << "ties go to the earliest enabled";
  EXPECT_NE(tie, nullptr);
}

TEST_F(CameraTest, WorldToViewportPointUsesTheScreenAspect) {
  InputSystem::Install(world()).SetScreenSize(200, 100);
  Camera* camera = MakeCamera("Camera");  // at the origin, looking along +z
  // The default vertical field of view is 50 degrees, so half of it gives the top edge 10 m ahead,
  // about 4.66 m up.
  const float halfHeight = 10.0f * std::tan(25.0f * math::kDeg2Rad);

  const Vector3 centre = camera->WorldToViewportPoint({0, 0, 10});
  EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
  EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
  EXPECT_NEAR(centre.z, 10.0f, 1e-4f);

  const Vector3 top = camera->WorldToViewportPoint({0, halfHeight, 10});
  EXPECT_NEAR(top.y, 1.0f, 1e-4f);
  // Aspect 2: the right edge is twice as far out as the top edge.
  const Vector3 right = camera->WorldToViewportPoint({2.0f * halfHeight, 0, 10});
  EXPECT_NEAR(right.x, 1.0f, 1e-4f);
  const Vector3 left = camera->WorldToViewportPoint({-halfHeight, -halfHeight, 10});
  // The half width is twice halfHeight, so this x lies half way from the centre to the left edge:
  // 0.5 - 0.5 * 0.5 = 0.25.
  EXPECT_NEAR(left.x, 0.25f, 1e-4f);
  EXPECT_NEAR(left.y, 0.0f, 1e-4f);

  EXPECT_LT(camera->WorldToViewportPoint({0, 0, -3}).z, 0.0f);

  const Vector3 screen = camera->WorldToScreenPoint({-halfHeight, -halfHeight, 10});
  // Screen points are viewport points times the screen size: 0.25 * 200 = 50, and y 0 is the
  // bottom row.
  EXPECT_NEAR(screen.x, 50.0f, 1e-2f);
  EXPECT_NEAR(screen.y, 0.0f, 1e-2f);

  camera->fieldOfView = 90;
  // At 90 degrees the half height equals the distance, so 10 m up at 10 m is the top edge. The new
  // angle applies without any refresh call.
  EXPECT_NEAR(camera->WorldToViewportPoint({0, 10, 10}).y, 1.0f, 1e-4f);
}

TEST_F(CameraTest, AnUprightScreenOpensTheViewToKeepItsWidth) {
  InputSystem::Install(world()).SetScreenSize(100, 200);  // portrait, aspect 0.5
  Camera* camera = MakeCamera("Camera");
  // The vertical angle whose horizontal one is 50 degrees at aspect 0.5: tan(25°) / 0.5 is about
  // 0.933, which gives about 86 degrees. The fit blends the angles themselves, so 0.5 gives (50 +
  // 86) / 2 = 68.
  const float keepWidth =
      2.0f * std::atan(std::tan(25.0f * math::kDeg2Rad) / 0.5f) / math::kDeg2Rad;
  const struct {
    float fit, aspect, fov;
  } cases[] = {
      {0, 0.5f, 50}, {1, 0.5f, keepWidth}, {0.5f, 0.5f, (50 + keepWidth) / 2},
      {1, 2.0f, 50},  // landscape is never changed
      {1, 1.0f, 50},
  };
  for (const auto& c : cases) {
    camera->portraitWidthFit = c.fit;
    EXPECT_NEAR(camera->EffectiveFieldOfView(c.aspect), c.fov, 1e-3f) << c.fit << " " << c.aspect;
  }
  // Projection follows it: with the full fit a point at the half width of a 50-degree
  // horizontal view sits on the right edge.
  camera->portraitWidthFit = 1;
  const float halfWidth = 10.0f * std::tan(25.0f * math::kDeg2Rad);
  EXPECT_NEAR(camera->WorldToViewportPoint({halfWidth, 0, 10}).x, 1.0f, 1e-4f);
}

TEST_F(CameraTest, WorldToViewportPointFollowsTheTransform) {
  InputSystem::Install(world()).SetScreenSize(160, 90);
  Camera* camera = MakeCamera("Camera");
  const Vector3 position{3, 8, -6};
  const Vector3 target{3, 0, 2};
  camera->transform().SetPositionAndRotation(position, math::LookRotation(target - position));

  const Vector3 v = camera->WorldToViewportPoint(target);
  EXPECT_NEAR(v.x, 0.5f, 1e-5f);
  EXPECT_NEAR(v.y, 0.5f, 1e-5f);
  // Viewport z is depth along the view axis. It equals the straight distance, about 11.3, because
  // the target is in the centre of the view; off the axis it would be smaller.
  EXPECT_NEAR(v.z, math::Distance(position, target), 1e-4f);

  // Camera right is world +x here, and a point nearer the camera along the ground appears
  // lower on the screen.
  EXPECT_GT(camera->WorldToViewportPoint(target + Vector3{1, 0, 0}).x, 0.5f);
  EXPECT_LT(camera->WorldToViewportPoint(target + Vector3{0, 0, -1}).y, 0.5f);
}

TEST_F(CameraTest, ScreenPointToRayInvertsTheProjection) {
  InputSystem::Install(world()).SetScreenSize(320, 240);
  Camera* camera = MakeCamera("Camera");
  camera->transform().SetPositionAndRotation({1, 6, -4}, math::Euler(55, 20, 0));

  const CameraRay centre = camera->ScreenPointToRay({160, 120, 0});
  // Half of 320 by 240 is the middle of the screen, where the ray must run along the camera's
  // forward axis.
  EXPECT_NEAR(math::Distance(centre.direction, camera->transform().forward()), 0.0f, 1e-4f);

  const Vector3 world{2.5f, 0.0f, 3.0f};
  const Vector3 screen = camera->WorldToScreenPoint(world);
  const CameraRay ray = camera->ScreenPointToRay(screen);
  // The point lies on the ray.
  const Vector3 toPoint = world - ray.origin;
  const float along = math::Dot(toPoint, ray.direction);
  EXPECT_GT(along, 0.0f);
  // ray.direction * along reaches the ray's nearest point to the original, so the two coincide if
  // projecting and unprojecting agree. This needs a direction of unit length.
  EXPECT_NEAR(math::Distance(ray.origin + ray.direction * along, world), 0.0f, 1e-3f);
}

TEST_F(CameraTest, LightShinesAlongItsForward) {
  GameObject* go = Make("Sun");
  go->transform().SetRotation(math::Euler(50, 30, 0));
  auto* light = go->AddComponent<Light>();
  EXPECT_EQ(Light::Active(world()), light);
  EXPECT_NEAR(math::Distance(light->direction(), go->transform().forward()), 0.0f, 1e-6f);
  // A positive pitch tilts forward down: at 50 degrees y is -sin(50°), about -0.77, so the light
  // shines towards the ground.
  EXPECT_LT(light->direction().y, 0.0f);
  light->SetEnabled(false);
  EXPECT_EQ(Light::Active(world()), nullptr);
}

}  // namespace
}  // namespace engine
