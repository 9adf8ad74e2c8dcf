#pragma once
// Driver: how the autopilot gets there. It holds the current goal and works it every frame
// through the input layer only, as a finger would: it presses at a spot over no widget and
// drags towards the goal (power eases off near it), lets go where the game wants the finger
// off (stations, tools), and taps. Goals:
//   Drive    to a point (an item to pick up); ends within `arrive`
//   Leave    a station's volume, so coming back starts a new pass there; ends when out
//   Park     at a station: drive in, let go, stay while the pile or cash changes
//   Harvest  a harvestable: drive until the vehicle's tool has it in reach, then let go; too
//            close for the reach (it starts ahead of the vehicle) or standing without a hit,
//            back off and come in again
//   Tap      a screen pixel: press one frame, release the next
// With no headway for a while it swerves to one side for a moment, alternating sides.
//
// It decides nothing about what to do next: the planner sets goals and reads how they went.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class InputSystem;
class World;
}  // namespace engine
class Damageable;

namespace autopilot {

class SceneView;

enum class Action { None, Drive, Leave, Park, Harvest, Tap };

struct Goal {
  Action action = Action::None;
  engine::Vector3 point{0, 0, 0};
  float arrive = 1.5f;  ///< metres from the point that count as there
  float settle = 1.2f;  ///< Park: seconds without a change that end the stay
  engine::Ref<Damageable> target;
  bool retreating = false;  ///< Harvest: backing off to come into the tool's reach again
  engine::Vector3 retreatPoint{0, 0, 0};
  double until = 0;       ///< Leave, and a Harvest's retreat: when it ends in any case
  engine::ObjectId item;  ///< Drive: the item to pick up, if any
  double since = 0;       ///< Drive: when the drive to `item` began
  engine::Vector3 tapPixel{0, 0, 0};
  std::string label;
};

class Driver {
 public:
  /// `dragOrigin` gives a pixel over no widget to start drags at.
  Driver(engine::World& world, engine::InputSystem& input, const SceneView& view,
         std::function<engine::Vector3()> dragOrigin);

  const Goal& goal() const { return goal_; }

  void Drive(const engine::Vector3& point, float arrive, std::string label,
             engine::ObjectId item = {});
  /// Parks at a station. Parked there last and not left since: leaves first, since a station
  /// moves items only in the pass that entering starts.
  void Park(const engine::Vector3& point, float settle, std::string label);
  void Harvest(Damageable& target);
  void Tap(const engine::Vector3& pixel, std::string label);
  /// Lets go and holds still; `label` says why.
  void Stop(std::string label);

  /// Parked and still within the stay (something moved less than `settle` ago, and the stay
  /// is shorter than `longest`).
  bool Staying(double longest) const;
  /// Ends a Park that has arrived: remembers where and when, and clears the goal.
  void EndPark();
  /// Seconds since the goal last made progress (a Park's pile or cash, a Harvest's health).
  double SinceChange() const;
  /// When the last Park ended, and its label.
  double parkDoneAt() const { return parkDoneAt_; }
  const std::string& lastParked() const { return lastParked_; }
  /// When the last tap was released.
  double lastTap() const { return lastTap_; }
  bool arrived() const { return arrived_; }

  /// Works the goal for one frame; true when the planner should plan again at once.
  bool Act(float dragMax);
  void Release();

 private:
  void Leave(const engine::Vector3& point, std::string label);
  void Steer(const engine::Vector3& point, float dragMax);
  void ActPark(float dragMax);
  void ActHarvest(float dragMax);
  double Now() const;

  engine::World& world_;
  engine::InputSystem& input_;
  const SceneView& view_;
  std::function<engine::Vector3()> dragOrigin_;
  Goal goal_;

  bool fingerDown_ = false;
  bool tapPending_ = false;
  engine::Vector3 origin_{0, 0, 0};
  double detourUntil_ = 0;
  float detourSign_ = 1;
  engine::Vector3 headwayFrom_{0, 0, 0};
  double headwayAt_ = 0;

  bool arrived_ = false;
  double lastChange_ = 0;
  int lastPile_ = -1;
  int32_t lastCash_ = -1;
  float lastHp_ = -1;
  double parkDoneAt_ = -100;
  std::string lastParked_;
  double lastTap_ = -100;
};

}  // namespace autopilot
