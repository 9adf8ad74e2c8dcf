#include "app/autopilot/autopilot.h"

#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "game/orders/order_completion.h"
#include "game/orders/order_manager.h"
#include "game/vehicle/player_manager.h"

namespace {

constexpr double kPlanInterval = 0.2;
// The scene is looked up again this often (seconds), and at once after an order is done, since
// that is when sites and stations appear.
constexpr double kRefreshInterval = 5.0;
// Drag length for full power when the scene's InputManager cannot be read, share of the
// shorter screen side.
constexpr float kFallbackDragMax = 0.15f;

}  // namespace

Autopilot& Autopilot::Install(engine::World& world) {
  if (Autopilot* existing = world.GetSystem<Autopilot>()) return *existing;
  engine::InputSystem& input = engine::InputSystem::Install(world);
  return *world.AddSystem(std::make_unique<Autopilot>(world, input));
}

Autopilot* Autopilot::Find(const engine::World& world) {
  return world.GetSystem<Autopilot>();
}

Autopilot::Autopilot(engine::World& world, engine::InputSystem& input)
    : world_(world),
      view_(world),
      taps_(world, input),
      driver_(world, input, view_, [this] { return taps_.DragOrigin(); }),
      planner_(world, view_, driver_, taps_) {}

Autopilot::Summary Autopilot::summary() const {
  Summary s;
  s.seconds = startTime_ < 0 ? 0 : world_.time().time - startTime_;
  s.ordersDone = log_.ordersDone();
  for (const OrderCompletion* c : view_.Sites()) {
    ++s.sitesTotal;
    if (c->isCompleted()) ++s.sitesComplete;
  }
  s.cash = view_.Cash();
  s.itemsHarvested = log_.harvested();
  return s;
}

void Autopilot::TrackProgress() {
  const double seconds = world_.time().time - startTime_;
  for (OrderManager* manager : view_.Orders(false))
    if (log_.Note(manager->Id(), autopilot::SiteName(*manager), manager->OrderLevel(), seconds,
                  view_.Cash()))
      refresh_ = true;  // sites and stations appear when an order is done
}

void Autopilot::BeginFrame() {
  if (!PlayerManager::instance) return;
  const double now = world_.time().time;
  if (startTime_ < 0) startTime_ = now;
  const int pile = view_.PileUsed();
  if (pile > pileBefore_ && driver_.goal().action != autopilot::Action::Park)
    log_.AddHarvested(pile - pileBefore_);
  pileBefore_ = pile;
  if (now >= nextPlan_) {
    if (refresh_ || now >= nextRefresh_ || view_.Stale()) {
      view_.Refresh();
      refresh_ = false;
      nextRefresh_ = now + kRefreshInterval;
    }
    TrackProgress();
    levelDone_ = view_.AllSitesComplete();
    planner_.Plan();
    nextPlan_ = now + kPlanInterval;
  }
  if (driver_.Act(view_.DragMax(kFallbackDragMax))) nextPlan_ = now;
}
