/*
 * Builds a complete driving scene in code and plays scripted input through it. BuildDriveFixture
 * sets up input, ground, provider and vehicle in that order, since the vehicle needs the provider
 * and its template once it is activated. DriveWithScript then works on whatever SimpleCar it finds
 * in the world, stepping it frame by frame and recording where it goes.
 */
#include "game/devtools/drive_fixture.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/vehicle/input_manager.h"

using engine::GameObject;
using engine::Vector3;
namespace math = engine::math;

namespace {

// The position is the centre of the box in world space, even under a parent, so callers offset by
// half the size to place a face.
GameObject* MakeBox(engine::World& world, const char* name, engine::Transform* parent,
                    const Vector3& position, const engine::Quaternion& rotation,
                    const Vector3& size) {
  GameObject* go = world.CreateGameObject(name, parent);
  go->transform().SetPositionAndRotation(position, rotation);
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  box->SetLayer(kDriveGroundLayer);
  return go;
}

GameObject* MakeGround(engine::World& world) {
  GameObject* ground = world.CreateGameObject("Ground");
  engine::Transform* parent = &ground->transform();
  // Level ground in tiles of 40: ray hits on much larger boxes are off by millimetres.
  const float tile = 40;
  // Tile centres lie at x -40 to 40 and z -40 to 120; half a tile more on each side gives the
  // edges -60 to 60 and -60 to 140. A centre at y -0.5 with height 1 puts the top at y 0.
  for (int ix = -1; ix <= 1; ++ix)
    for (int iz = -1; iz <= 3; ++iz)
      MakeBox(world, "Tile", parent, {ix * tile, -0.5f, iz * tile}, math::kIdentity,
              {tile, 1, tile});

  // Ramp from (z 15, y 0) to (z 25, y 1.5): a 1 thick box pitched nose-up, its top face on
  // that line.
  const float rise = 1.5f, run = 10.0f, thickness = 1.0f;
  // A rise of 1.5 over 10 is about 8.53 degrees. It is negated below because a positive turn about
  // x would tip the +z end down.
  const float pitch = std::atan2(rise, run) * math::kRad2Deg;
  const engine::Quaternion rampRotation = math::Euler(-pitch, 0, 0);
  const Vector3 topCentre{0, rise * 0.5f, 15 + run * 0.5f};
  // The top face's centre is (0, 0.75, 20). Moving half the thickness along the box's own tilted
  // down axis, not straight down, keeps that face on the line; the centre ends up near (0, 0.26,
  // 20.07).
  const Vector3 rampCentre = topCentre - rampRotation * Vector3{0, thickness * 0.5f, 0};
  // The length is measured along the slope, about 10.11, so the top face reaches both ends of the
  // 10 unit run.
  MakeBox(world, "Slope", parent, rampCentre, rampRotation,
          {12, thickness, std::sqrt(rise * rise + run * run)});

  // Terrace at the top of the ramp; its far edge (z 45) is the ledge.
  MakeBox(world, "Terrace", parent, {0, rise * 0.5f, 35}, math::kIdentity, {20, rise, 20});
  return ground;
}

InputManager* MakeInputTemplate(engine::World& world) {
  GameObject* tmpl = world.CreateTemplate("InputManager");
  world.DontDestroyOnLoad(*tmpl);  // kept like an asset
  auto* m = tmpl->AddComponent<InputManager>();
  m->_dragMin = 0.02f;
  m->_dragMax = 0.1f;
  m->_freeMove = true;
  m->_distanceSensitive = true;
  m->_handleFollowSpeed = 10;
  return m;
}

SimpleCar* MakeVehicle(engine::World& world, InputProvider& provider, bool withRigidbody) {
  GameObject* root = world.CreateGameObject("Vehicle");
  root->SetActive(false);  // fields are set before Awake
  root->transform().SetPosition({0, 1, 0});
  // Makes an empty wheel point under the vehicle, at its centre height, and returns it as a
  // reference for the car's fields.
  auto wheel = [&](const char* name, float x, float z) {
    GameObject* w = world.CreateGameObject(name, &root->transform());
    w->transform().SetLocalPosition({x, 0, z});
    return engine::Ref<engine::Transform>(&w->transform());
  };
  auto* car = root->AddComponent<SimpleCar>();
  // The car only refers to the provider; DriveFixture owns it.
  car->inputProvider = &provider;
  // Only the ground layer is in the mask, so the wheel rays cannot hit the vehicle's own box.
  car->groundLayer = engine::LayerMask::Layer(kDriveGroundLayer);
  car->wheel_FR = wheel("Wheel_FR", 0.9f, 1.3f);
  car->wheel_FL = wheel("Wheel_FL", -0.9f, 1.3f);
  car->wheel_RR = wheel("Wheel_RR", 0.9f, -1.3f);
  car->wheel_RL = wheel("Wheel_RL", -0.9f, -1.3f);
  if (withRigidbody) {
    auto* body = root->AddComponent<engine::Rigidbody>();
    // Without gravity from the physics engine, vertical motion is left to the driving model.
    body->SetUseGravity(false);
    auto* box = root->AddComponent<engine::BoxCollider>();
    box->SetSize({2, 1, 3});
    box->SetLayer(kDriveVehicleLayer);
    car->m_rigidbody = body;
  }
  // Activated last, when the provider, wheels and optional body are all in place for Awake.
  root->SetActive(true);
  return car;
}

}  // namespace

DriveFixture BuildDriveFixture(engine::World& world, const DriveFixtureOptions& options) {
  engine::InputSystem::Install(world).SetScreenSize(options.screenWidth, options.screenHeight);
  DriveFixture fixture;
  fixture.ground = MakeGround(world);
  // Held on the heap, so the address given to the car stays valid when the fixture is returned or
  // moved.
  fixture.provider = std::make_unique<InputProvider>();
  fixture.provider->SetName("InputProvider");
  fixture.provider->_template = MakeInputTemplate(world);
  fixture.car = MakeVehicle(world, *fixture.provider, options.withRigidbody);
  return fixture;
}

std::vector<Vector3> DriveWithScript(engine::World& world, const engine::InputScript& script,
                                     int frames, float dt) {
  engine::InputSystem& input = engine::InputSystem::Install(world);
  const engine::Ref<SimpleCar> car = world.FindObjectOfType<SimpleCar>();
  std::vector<Vector3> path;
  if (!car) return path;
  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // size. The loop then does not run and the path is empty.
  path.reserve(static_cast<size_t>(std::max(frames, 0)));
  for (int i = 0; i < frames; ++i) {
    // Input goes in before the step, so frame i of the script already affects position i of the
    // path.
    script.Apply(i, input);
    world.Step(dt);
    // The car can be destroyed during a step; the path then ends early and is shorter than the
    // requested frames.
    if (!car) break;
    path.push_back(car->transform().position());
  }
  return path;
}
