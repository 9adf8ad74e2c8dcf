#pragma once
// The drive fixture: a small test ground for the driving model, built in code.
//
//   ground   level ground from x -60 to 60 and z -60 to 140, top at y 0, on layer 0
//   slope    a ramp from z 15 (y 0) up to z 25 (y 1.5), 12 wide
//   terrace  a plateau at y 1.5 from z 25 to z 45 whose far edge is a ledge: a drop of 1.5
//   vehicle  "Vehicle" at (0, 1, 0) facing +z with SimpleCar and four wheel points at
//            (±0.9, 0, ±1.3); optionally a Rigidbody (no gravity) and a box collider on
//            layer 8, which the wheel rays ignore
//   input    an InputManager template (_dragMin 0.02, _dragMax 0.1, distance-sensitive,
//            free move, follow speed 10) behind the InputProvider asset; the vehicle's first
//            subscription creates the manager
//
// Driving straight ahead from the start climbs the slope, crosses the terrace and drops off
// the ledge.
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/math/math.h"
#include "game/vehicle/input_provider.h"
#include "game/vehicle/simple_car.h"

struct DriveFixtureOptions {
  /// Give the vehicle a Rigidbody, so it moves in the physics step.
  bool withRigidbody = false;
  /// Screen size the input manager measures its radii against, pixels.
  int screenWidth = 1280;
  int screenHeight = 720;
};

/// What BuildDriveFixture made. The provider asset is owned here and must outlive the world's
/// use of it.
struct DriveFixture {
  std::unique_ptr<InputProvider> provider;
  engine::Ref<SimpleCar> car;
  engine::Ref<engine::GameObject> ground;
};

/// Layer of the ground colliders, and of the vehicle's own collider.
inline constexpr int kDriveGroundLayer = 0;
inline constexpr int kDriveVehicleLayer = 8;

/// Builds the fixture into `world`'s active scene and installs the world's input system.
DriveFixture BuildDriveFixture(engine::World& world, const DriveFixtureOptions& options = {});

/// Steps `world` `frames` times by `dt` seconds, feeding frame i of `script` before frame i,
/// and returns the position of the first SimpleCar after each frame (empty without one).
std::vector<engine::Vector3> DriveWithScript(engine::World& world,
                                             const engine::InputScript& script, int frames,
                                             float dt);
