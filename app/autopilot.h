#pragma once
// Autopilot: a developer tool that plays the level through the input layer only, as a finger
// would. It reads the scene (the sites' current orders, the vehicle's pile and cash, the
// stations, the harvestable objects, the items lying about, the decoration panel) and feeds
// the InputSystem drags and taps; it never moves objects or calls the game's behaviour.
//
//   Autopilot& pilot = Autopilot::Install(world);      // after the InputSystem and UISystem
//   pilot.onProgress = [](const std::string& line) { std::puts(line.c_str()); };
//   ... world.Step(dt) ...                              // it decides in every BeginFrame
//   std::puts(pilot.SummaryLine().c_str());
//
// What it does, in order of need: taps the start screen away; drives onto the capacity
// upgrade pad and presses the upgrade button while it holds the price, up to the last level;
// answers the decoration start menu and picks a variant of each kind in the decoration view, then
// closes it; takes the open order with the least left to deliver (it stays with it until it
// completes) and fetches what it still misses: trees, rocks, walls and woodpiles for logs, stones
// and bricks (it drives to the object until the vehicle's tool has it in reach, lets go so the
// tool works, then drives over the items it dropped; too close for the reach, which starts ahead
// of the vehicle, it backs off and comes in again; an object that takes no hit for a long while
// is left alone for a minute), the factory whose product the order needs (intake with the inputs,
// outlet for the products), the market for cash (sells what the order does not need, then empties
// the cash pile) and the cash piles of the finished buildings. It delivers when the pile is full
// or holds all that is missing. Stations move items only while no finger is down, so it lets go
// at every station and waits there until nothing has moved for a while; a station's pass ends
// when it has nothing to move, so to go on there it first drives out of the volume and comes
// back. When the vehicle makes no headway it swerves for a moment.
//
// Its decisions run in its BeginFrame, after the input system latched the frame, so what it
// feeds is seen one frame later, as with a real touch. Install it after the InputSystem.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"

namespace engine {
class BoxCollider;
class InputSystem;
}  // namespace engine
class CashCollect;
class Damageable;
class DamagerAgent;
class FactoryManager;
class InputManager;
class OrderCompletion;
class OrderManager;
class OrderPlace;
class PlayerManager;
class PlayerUpgrade;
class ResourceItem;
class SellMarket;
class StartPanel;
class UpgradePad;
class UpgradePanel;

class Autopilot : public engine::WorldSystem {
 public:
  struct Summary {
    double seconds = 0;      ///< simulated time since the autopilot was installed
    int ordersDone = 0;      ///< orders completed while it played
    int sitesComplete = 0;   ///< building sites complete now (done before it started included)
    int sitesTotal = 0;      ///< building sites in the scene
    int32_t cash = 0;        ///< the player's cash count now
    int itemsHarvested = 0;  ///< items picked up from the ground
  };

  /// The world's autopilot, added on the first call; the InputSystem must be installed.
  static Autopilot& Install(engine::World& world);
  static Autopilot* Find(const engine::World& world);

  explicit Autopilot(engine::World& world, engine::InputSystem& input);

  /// One line per completed order: "autopilot: <t> s  order done  <site> ...".
  std::function<void(const std::string&)> onProgress;

  Summary summary() const;
  /// "autopilot: <t> s simulated, orders done N, sites complete A/B, cash C, items harvested H"
  std::string SummaryLine() const;
  /// What it is about now (for the developer overlay and tests' messages).
  const std::string& goal() const { return goal_.label; }
  /// Whether every building site is complete.
  bool AllSitesComplete() const;
  /// Whether every building site is complete and every completed order has been reported
  /// (the report of the last one comes with the planning step after it).
  bool LevelDone() const { return levelDone_; }

  void BeginFrame() override;

 private:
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

  // The scene's lasting components, looked up every few seconds rather than every plan.
  struct SceneRefs {
    std::vector<engine::Ref<OrderManager>> orders;
    std::vector<engine::Ref<OrderCompletion>> completions;
    std::vector<engine::Ref<OrderPlace>> places;
    std::vector<engine::Ref<StartPanel>> startPanels;
    std::vector<engine::Ref<Damageable>> damageables;
    std::vector<std::string> dropKinds;  ///< the kind each damageable releases
    std::vector<bool> dropSells;         ///< whether that kind is harvested to sell
    std::vector<engine::Ref<FactoryManager>> factories;
    std::vector<engine::Ref<CashCollect>> cashPoints;
    std::vector<engine::Ref<SellMarket>> markets;
    engine::Ref<PlayerUpgrade> upgrade;
    engine::Ref<UpgradePanel> upgradePanel;
    engine::Ref<UpgradePad> pad;
    engine::Ref<InputManager> input;
    engine::Ref<DamagerAgent> agent;
    /// The solids the vehicle's probes stop at (its obstacle layers).
    std::vector<engine::Ref<engine::BoxCollider>> solids;
    engine::Ref<PlayerManager> player;
  };

  void RefreshScene();
  void Plan();
  bool PlanPanels();
  bool PlanUpgrade();
  bool PlanDecor();
  void PlanOrder(OrderManager& order);
  void TrackProgress();

  // Fetching one kind for the order; false when nothing can be done for it now.
  bool FetchRaw(const std::string& kind);
  bool FetchProduct(const std::string& kind, int wanted);
  bool FetchCash();
  bool DisposeJunk(OrderManager& order);

  void SetDrive(const engine::Vector3& point, float arrive, std::string label,
                engine::ObjectId item = {});
  void SetPark(const engine::Vector3& point, float settle, std::string label);
  void SetHarvest(Damageable& target);
  /// Drives out of the station at `point` so that coming back starts a new pass there.
  void SetLeave(const engine::Vector3& point, std::string label);
  void SetTap(const engine::Vector3& pixel, std::string label);

  void Act(float dt);
  /// Holds the finger and drags towards `point`; power eases off near it.
  void Steer(const engine::Vector3& point, float dt);
  void Release();
  void ActHarvest(float dt);
  /// Whether the vehicle's tool has `target` in its reach now.
  bool InReach(const Damageable& target) const;
  /// Whether `object` was given up for a while (a target that took no hit for too long, an
  /// item that could not be picked up).
  bool Shunned(const engine::Object& object) const;
  /// Whether `point` lies inside a solid the vehicle cannot enter (an item that came to rest
  /// under a rock, which items fall through).
  bool InsideSolid(const engine::Vector3& point) const;
  void Shun(const engine::ObjectId& id);
  engine::Vector3 VehiclePosition() const;
  int PileCount(const std::string& kind) const;
  int PileUsed() const;
  int PileFree() const;
  int32_t Cash() const;
  /// The screen pixel of a clickable button on `object` (or its children); false when none
  /// is shown or another widget covers it.
  bool ButtonPixel(engine::GameObject& object, engine::Vector3& pixel) const;
  /// A pixel to start drags at that lies over no widget.
  engine::Vector3 DragOrigin() const;

  engine::World& world_;
  engine::InputSystem& input_;
  Goal goal_;
  double startTime_ = -1;
  double nextPlan_ = 0;
  double nextRefresh_ = 0;
  SceneRefs scene_;
  std::vector<engine::Ref<ResourceItem>> lying_;  // items on the ground, gathered once per plan
  bool lyingFresh_ = false;

  // Finger and steering state.
  bool fingerDown_ = false;
  float dragMax_ = 0.15f;  // the InputManager's full-power drag, share of the shorter side
  bool tapPending_ = false;
  engine::Vector3 origin_{0, 0, 0};
  double detourUntil_ = 0;
  float detourSign_ = 1;
  engine::Vector3 headwayFrom_{0, 0, 0};
  double headwayAt_ = 0;

  // Park and harvest state.
  bool arrived_ = false;
  double lastChange_ = 0;
  int lastPile_ = -1;
  int32_t lastCash_ = -1;
  float lastHp_ = -1;
  struct ShunEntry {
    engine::ObjectId id;
    double until;
  };
  std::vector<ShunEntry> shunned_;
  double parkDoneAt_ = -100;
  std::string lastParked_;
  double lastTap_ = -100;

  // The order it works on and the bookkeeping of the summary.
  engine::Ref<OrderManager> order_;
  struct Seen {
    engine::Ref<OrderManager> manager;
    int32_t level;
  };
  std::vector<Seen> seen_;
  int ordersDone_ = 0;
  bool levelDone_ = false;
  int harvested_ = 0;
  int pileBefore_ = 0;
};
