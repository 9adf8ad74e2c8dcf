#pragma once
// Planner: where to go. Every planning step (a few times a second) it reads the scene through
// the SceneView and sets the Driver's next goal, in order of need: the screens that want a tap
// (ScreenTaps); the capacity upgrade while the player holds its price; a site whose order was
// delivered but not completed; then the open order with the least left to deliver, which it
// keeps until it completes. For that order it delivers when the pile holds all that is
// missing, is nearly full, or only cash is left to find; otherwise it fetches the kind still
// missing:
//   - lying items of the kind nearby, else the nearest harvestable that releases it;
//   - else a factory that makes it: collect what is ready, feed it the input kind it takes
//     (fetched the same way), wait at the outlet for what is queued;
//   - cash: sell the pile at a market, empty the cash piles, or harvest a kind worth selling
//     (the kind's ResourceKind says which).
// A full pile with nothing the order takes goes to another order, a factory or a market.
// What a station makes or pays is read from the scene (SceneView), never from names.
//
// It gives up on what makes no progress: a harvestable that takes no hit for a long while and
// an item not picked up after a while are left alone for a minute; items lying inside a solid
// are never chased.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class World;
}  // namespace engine
class OrderManager;
class ResourceItem;

namespace autopilot {

class Driver;
class SceneView;
class ScreenTaps;

class Planner {
 public:
  Planner(engine::World& world, const SceneView& view, Driver& driver, const ScreenTaps& taps)
      : world_(world), view_(view), driver_(driver), taps_(taps) {}

  /// One planning step.
  void Plan();

  /// Whether `object` was given up for a while.
  bool Shunned(const engine::Object& object) const;

 private:
  bool PlanUpgrade();
  void PlanOrder(OrderManager& order);
  // Fetching one kind for the order; false when nothing can be done for it now.
  bool FetchRaw(const std::string& kind);
  bool FetchProduct(const std::string& kind, int wanted);
  bool FetchCash();
  /// Something to sell: the kind of the nearest harvest worth selling.
  bool FetchAny();
  bool DisposeJunk(const OrderManager& order);
  const std::vector<engine::Ref<ResourceItem>>& Lying();
  void Shun(const engine::ObjectId& id);

  engine::World& world_;
  const SceneView& view_;
  Driver& driver_;
  const ScreenTaps& taps_;
  engine::Ref<OrderManager> order_;
  std::vector<engine::Ref<ResourceItem>> lying_;  // items on the ground, gathered once per step
  bool lyingFresh_ = false;
  struct ShunEntry {
    engine::ObjectId id;
    double until;
  };
  std::vector<ShunEntry> shunned_;
};

}  // namespace autopilot
