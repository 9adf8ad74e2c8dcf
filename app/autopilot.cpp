/*
 * Plays the game by itself, steering the vehicle and pressing buttons with pointer input fed to
 * the input system. BeginFrame runs once a frame: it updates the counters, replans when the
 * interval is up, then acts. Planning reads cached references to the scene and settles on one
 * goal; acting turns that goal into a press, a drag or a lift. The two halves share the goal, the
 * arrival flag, the time of the last change and the finger state, so a setter that keeps an equal
 * goal also keeps its timers. Goal labels are compared as identities as well as shown.
 */
#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "game/decor/decor_scroll_button.h"
#include "game/decor/ui_manager.h"
#include "game/harvest/damageable.h"
#include "game/harvest/damageable_part.h"
#include "game/harvest/damageable_resource.h"
#include "game/harvest/damager_agent.h"
#include "game/items/resource_item.h"
#include "game/items/resource_item_name_enum.h"
#include "game/items/resource_kind.h"
#include "game/orders/order_completion.h"
#include "game/orders/order_manager.h"
#include "game/orders/order_place.h"
#include "game/shell/game_ui_panel.h"
#include "game/stacking/resource_inventory.h"
#include "game/stacking/stack_place.h"
#include "game/stations/cash_collect.h"
#include "game/stations/factory_input.h"
#include "game/stations/factory_manager.h"
#include "game/stations/factory_output.h"
#include "game/stations/sell_market.h"
#include "game/vehicle/input_manager.h"
#include "game/vehicle/player_manager.h"
#include "game/vehicle/player_upgrade.h"
#include "game/vehicle/simple_car.h"

using engine::Vector3;
namespace math = engine::math;

namespace {

// Seconds between plans. Acting still happens in each frame, and it can bring the next plan
// forward by setting nextPlan_ to the current time.
constexpr float kPlanInterval = 0.2f;
// The scene's stations, sites and harvestables are looked up again this often (seconds), and
// at once after an order is done, since that is when sites and stations appear.
constexpr float kRefreshInterval = 5.0f;
// Drag length for full power when the scene's InputManager cannot be read, share of the
// shorter screen side.
constexpr float kFallbackDragMax = 0.15f;
// Items lying farther than this from the vehicle are left for later.
constexpr float kPickupReach = 14.0f;
// A wait at a station ends after this long in any case.
constexpr float kLongestPark = 25.0f;
// Seconds between taps on the decoration panels.
constexpr float kTapInterval = 0.6f;
// A harvest target that takes no hit for this long, or an item not picked up after this long,
// is left alone for kShunTime seconds.
constexpr float kHarvestGiveUp = 25.0f;
constexpr float kPickupGiveUp = 15.0f;
constexpr float kShunTime = 60.0f;
// Closer than this (metres, to the target's origin) the tool does not reach: back off first.
constexpr float kTooClose = 1.6f;
// Backing off goes this far from the target, and drives out of a station this far.
constexpr float kRetreat = 4.5f;
// Leave ends within 1 m of a point 6 m out, so at least 5 m from the station. SetPark asks for a
// leave below kLeave - 1 = 5 m, so a completed leave does not ask for another. Change these
// numbers together.
constexpr float kLeave = 6.0f;

// Height is ignored, so a target whose origin sits above or below the vehicle can still count as
// reached.
float FlatDistance(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Walks up the parents from the object, so the root counts as being under itself.
bool IsUnder(const engine::GameObject& object, const engine::GameObject& root) {
  for (const engine::Transform* t = &object.transform(); t; t = t->parent())
    if (&t->gameObject() == &root) return true;
  return false;
}

// The kind of item a harvestable object releases; empty when none is known.
// The item template a damageable releases; null when none.
const ResourceItem* DropTemplate(const Damageable& d) {
  // A part is itself a Damageable, so it is tested first. Its own item is the answer even when
  // that is null; the children are not searched then.
  if (const auto* part = dynamic_cast<const DamageablePart*>(&d)) return part->resourceItem.Get();
  if (const auto* res = d.gameObject().GetComponentInChildren<DamageableResource>())
    return res->resourceItem.Get();
  return nullptr;
}

// Health as a share of full; a breaker made of pieces keeps its own count.
float Health(const Damageable& d) {
  // A maximum of zero or less gives 0 instead of a division by zero. The harvest code compares the
  // result for change, to tell whether hits land.
  if (const auto* part = dynamic_cast<const DamageablePart*>(&d))
    return part->hp_max > 0 ? part->hp_current / part->hp_max : 0;
  return d.MaxHP > 0 ? d.CurrentHP() / d.MaxHP : 0;
}

bool IsAlive(const Damageable& d) {
  // For a part this test comes on top of the collider test below: it must have health left and
  // also an enabled collider.
  if (!d.gameObject().activeInHierarchy() || d.CurrentHP() <= 0) return false;
  if (const auto* part = dynamic_cast<const DamageablePart*>(&d))
    return part->partCollider && part->partCollider->enabled();
  return true;
}

// An item that lies on the ground with its pickup on.
bool IsLying(const ResourceItem& item) {
  return item.gameObject().activeInHierarchy() && item.resourceCollider &&
         item.resourceCollider->enabled();
}

// Summed wide and capped: a stored count near the int range's end must not wrap.
int Missing(const OrderInfo& info) {
  // Negative counts add nothing: parts wanting 3, -1 and 5 give 8. Items and cash weigh the same
  // here, so an order wanting 200 cash ranks behind one wanting 10 items.
  int64_t n = 0;
  for (const OrderInfoPart& part : info.orderList)
    n += std::max(0, part.currentResourceCount);
  return static_cast<int>(std::min<int64_t>(n, std::numeric_limits<int>::max()));
}

// The scene's name for the place an order belongs to: the object just below a top-level group
// ("WorkshopSite" under "Sites", "Market" under "Stations").
std::string SiteName(const OrderManager& manager) {
  // Climbs until the parent is a top-level object. A manager that is top-level, or directly below
  // one, gives its own name.
  const engine::Transform* t = &manager.transform();
  while (t->parent() && t->parent()->parent())
    t = t->parent();
  return t->gameObject().Name();
}

// The first object called `name` at or below `root`.
engine::GameObject* NamedBelow(engine::GameObject& root, std::string_view name) {
  // Depth first in child order, so a match deep under the first child wins over a direct second
  // child.
  if (root.Name() == name) return &root;
  for (int i = 0; i < root.ChildCount(); ++i)
    if (engine::GameObject* found = NamedBelow(*root.Child(i), name)) return found;
  return nullptr;
}

// The cached components that still exist (and are active in the hierarchy when `activeOnly`).
template <class T>
std::vector<T*> Live(const std::vector<engine::Ref<T>>& refs, bool activeOnly = true) {
  // The raw pointers are meant for the current pass; what is kept between frames stays a Ref,
  // which can be asked again whether its object exists.
  std::vector<T*> out;
  out.reserve(refs.size());
  for (const engine::Ref<T>& ref : refs)
    if (T* c = ref.Get(); c && (!activeOnly || c->gameObject().activeInHierarchy()))
      out.push_back(c);
  return out;
}

// Takes the first in cache order, not the nearest one.
template <class T>
T* FirstLive(const std::vector<engine::Ref<T>>& refs) {
  for (const engine::Ref<T>& ref : refs)
    if (T* c = ref.Get(); c && c->gameObject().activeInHierarchy()) return c;
  return nullptr;
}

// Clears first, so a refresh replaces the cached list. Whether an object is active is left to Live
// and FirstLive, which test it at the time of use.
template <class T>
void Gather(const engine::World& world, std::vector<engine::Ref<T>>& out) {
  out.clear();
  for (T* c : world.FindObjectsOfType<T>(true))
    out.emplace_back(c);
}

template <class T>
engine::Ref<T> GatherOne(const engine::World& world) {
  return engine::Ref<T>(world.FindObjectOfType<T>(true));
}

}  // namespace

void Autopilot::RefreshScene() {
  Gather(world_, scene_.orders);
  Gather(world_, scene_.completions);
  Gather(world_, scene_.places);
  Gather(world_, scene_.startPanels);
  Gather(world_, scene_.damageables);
  // dropKinds and dropSells run parallel to damageables: index i means the same object in all
  // three. They are rebuilt together, with an empty string and false where nothing drops, because
  // skipping an entry would shift the ones behind it.
  scene_.dropKinds.clear();
  scene_.dropSells.clear();
  for (const engine::Ref<Damageable>& d : scene_.damageables) {
    const ResourceItem* drop = DropTemplate(*d);
    scene_.dropKinds.push_back(drop ? drop->ItemName() : std::string());
    scene_.dropSells.push_back(drop && drop->kind && drop->kind->harvestToSell);
  }
  Gather(world_, scene_.factories);
  Gather(world_, scene_.cashPoints);
  Gather(world_, scene_.markets);
  scene_.upgrade = GatherOne<PlayerUpgrade>(world_);
  scene_.upgradePanel = GatherOne<UpgradePanel>(world_);
  scene_.pad = GatherOne<UpgradePad>(world_);
  scene_.input = GatherOne<InputManager>(world_);
  scene_.agent = GatherOne<DamagerAgent>(world_);
  // Holds the solid boxes on layers the car treats as obstacles, for InsideSolid. Without a car
  // the list stays empty and no item counts as buried.
  scene_.solids.clear();
  if (const SimpleCar* car = world_.FindObjectOfType<SimpleCar>()) {
    for (engine::BoxCollider* box : world_.FindObjectsOfType<engine::BoxCollider>())
      if (!box->isTrigger() && car->obstacleLayer.Contains(box->layer()))
        scene_.solids.emplace_back(box);
  }
  // Remembers which player this cache was built for; Plan refreshes early when the current
  // instance is another one.
  scene_.player = engine::Ref<PlayerManager>(PlayerManager::instance.Get());
}

Autopilot& Autopilot::Install(engine::World& world) {
  // Calling this again returns the autopilot already in the world, so its goal and counters
  // survive. The input system is installed first because the constructor keeps a reference to it.
  if (Autopilot* existing = world.GetSystem<Autopilot>()) return *existing;
  engine::InputSystem& input = engine::InputSystem::Install(world);
  return *world.AddSystem(std::make_unique<Autopilot>(world, input));
}

Autopilot* Autopilot::Find(const engine::World& world) {
  return world.GetSystem<Autopilot>();
}

Autopilot::Autopilot(engine::World& world, engine::InputSystem& input)
    : world_(world), input_(input) {}

// --- Reading the scene ---------------------------------------------------------------------

Vector3 Autopilot::VehiclePosition() const {
  // With no player the origin stands in for the position.
  PlayerManager* player = PlayerManager::instance.Get();
  return player ? player->transform().position() : Vector3{0, 0, 0};
}

// Counts the carried items of one kind by name; empty slots are skipped. Cash is not counted here
// but read from the inventory by Cash.
int Autopilot::PileCount(const std::string& kind) const {
  PlayerManager* player = PlayerManager::instance.Get();
  StackPlace* pile = player ? player->stackPlace.Get() : nullptr;
  if (!pile) return 0;
  int n = 0;
  for (const auto& item : pile->stackedItems)
    if (item && item->ItemName() == kind) ++n;
  return n;
}

int Autopilot::PileUsed() const {
  PlayerManager* player = PlayerManager::instance.Get();
  StackPlace* pile = player ? player->stackPlace.Get() : nullptr;
  return pile ? pile->UsedCapacity() : 0;
}

int Autopilot::PileFree() const {
  PlayerManager* player = PlayerManager::instance.Get();
  StackPlace* pile = player ? player->stackPlace.Get() : nullptr;
  return pile ? pile->RemainSpace() : 0;
}

int32_t Autopilot::Cash() const {
  PlayerManager* player = PlayerManager::instance.Get();
  ResourceInventory* inventory = player ? player->resourceInventory.Get() : nullptr;
  return inventory ? inventory->GetItemAmount("cash") : 0;
}

bool Autopilot::AllSitesComplete() const {
  const auto sites = Live(scene_.completions, false);
  // An empty list must be ruled out, since all_of is true for it and a scene without sites would
  // count as finished. Inactive sites are included, so one that has not been opened yet keeps the
  // result false.
  if (sites.empty()) return false;
  return std::all_of(sites.begin(), sites.end(),
                     [](const OrderCompletion* c) { return c->isCompleted(); });
}

Autopilot::Summary Autopilot::summary() const {
  Summary s;
  // A negative startTime_ means that BeginFrame has not yet run with a player.
  s.seconds = startTime_ < 0 ? 0 : world_.time().time - startTime_;
  s.ordersDone = ordersDone_;
  for (const OrderCompletion* c : Live(scene_.completions, false)) {
    ++s.sitesTotal;
    if (c->isCompleted()) ++s.sitesComplete;
  }
  s.cash = Cash();
  s.itemsHarvested = harvested_;
  return s;
}

std::string Autopilot::SummaryLine() const {
  const Summary s = summary();
  char line[200];
  std::snprintf(line, sizeof line,
                "autopilot: %.1f s simulated, orders done %d, sites complete %d/%d, cash %d, "
                "items harvested %d",
                s.seconds, s.ordersDone, s.sitesComplete, s.sitesTotal, s.cash, s.itemsHarvested);
  return line;
}

// Looks for a pixel where a press really lands on a button at or below the object. The pixel is
// written only on success; false means that nothing there can be pressed at the moment.
bool Autopilot::ButtonPixel(engine::GameObject& object, Vector3& pixel) const {
  engine::UISystem* ui = engine::UISystem::Find(world_);
  if (!ui || !object.activeInHierarchy()) return false;
  ui->Raycast({-1, -1});  // lays the canvases out for the current screen
  const engine::UITree& tree = ui->tree();
  const auto& nodes = tree.nodes();
  for (const engine::UICanvasInfo& canvas : tree.canvases()) {
    if (canvas.worldSpace) continue;
    for (int i = canvas.firstNode; i < canvas.endNode; ++i) {
      const engine::UINode& node = nodes[static_cast<size_t>(i)];
      if (!node.button || !node.object || !IsUnder(*node.object, object)) continue;
      if (!node.object->activeInHierarchy() || !tree.IsClickable(i)) continue;
      // The centre goes from canvas units to pixels: x 100, width 40 and 2 pixels per unit give
      // (100 + 20) * 2 = 240.
      const float cx = (node.rect.x + node.rect.width / 2) * canvas.pixelsPerUnit;
      const float cy = (node.rect.y + node.rect.height / 2) * canvas.pixelsPerUnit;
      // Tries the centre as it is and mirrored vertically: on a screen 800 high, 200 and then 600.
      // The raycast decides between them.
      for (const Vector3 p :
           {Vector3{cx, cy, 0}, Vector3{cx, static_cast<float>(input_.screenHeight()) - cy, 0}}) {
        const int hit = tree.Raycast({p.x, p.y});
        // The topmost hit must resolve to this very button, so a button covered by something else
        // is passed over.
        if (tree.ButtonNodeOf(hit) == i) {
          pixel = p;
          return true;
        }
      }
    }
  }
  return false;
}

Vector3 Autopilot::DragOrigin() const {
  const float w = static_cast<float>(input_.screenWidth());
  const float h = static_cast<float>(input_.screenHeight());
  engine::UISystem* ui = engine::UISystem::Find(world_);
  // The drag has to start off the UI, so four heights in the middle column are tried in turn. If
  // all are covered, the first one is used anyway.
  for (const float fy : {0.35f, 0.5f, 0.25f, 0.6f}) {
    const Vector3 p{w * 0.5f, h * fy, 0};
    if (!ui || !ui->Raycast({p.x, p.y})) return p;
  }
  return {w * 0.5f, h * 0.35f, 0};
}

// --- Planning ------------------------------------------------------------------------------

void Autopilot::TrackProgress() {
  for (OrderManager* manager : Live(scene_.orders, false)) {
    auto it = std::find_if(seen_.begin(), seen_.end(),
                           [&](const Seen& s) { return s.manager.Get() == manager; });
    const int32_t level = manager->OrderLevel();
    if (it == seen_.end()) {
      // The first sight of a manager only sets its baseline, so levels reached earlier, as from a
      // save, are not counted as done in this run.
      seen_.push_back({engine::Ref<OrderManager>(manager), level});
      continue;
    }
    if (level <= it->level) continue;
    // The level may rise by more than one between two plans: from 2 to 4 counts as two orders.
    ordersDone_ += level - it->level;
    it->level = level;
    // This plan's refresh check has already run, so the zero takes effect in the next plan.
    nextRefresh_ = 0;
    if (onProgress) {
      char line[200];
      std::snprintf(line, sizeof line,
                    "autopilot: %.1f s  order done  %s (now at order %d)  cash %d  orders %d",
                    world_.time().time - startTime_, SiteName(*manager).c_str(), level, Cash(),
                    ordersDone_);
      onProgress(line);
    }
  }
}

// Picks the goal in a fixed order of priority: start panel, decoration screens, leaving a station,
// upgrade, the stay or harvest under way, a site waiting to complete, and last the current order.
// Each step that settles the matter returns, so moving one changes what can interrupt what.
void Autopilot::Plan() {
  const double now = world_.time().time;
  if (now >= nextRefresh_ || scene_.player.Get() != PlayerManager::instance.Get()) {
    RefreshScene();
    nextRefresh_ = now + kRefreshInterval;
  }
  // The list of items on the ground is rebuilt at most once per plan, on the first FetchRaw that
  // needs it, though several steps may call FetchRaw.
  lyingFresh_ = false;
  TrackProgress();
  levelDone_ = AllSitesComplete();
  dragMax_ = kFallbackDragMax;
  if (InputManager* manager = scene_.input.Get(); manager && manager->_dragMax > 0)
    dragMax_ = manager->_dragMax;
  if (PlanPanels() || PlanDecor()) return;
  if (goal_.action == Action::Tap) goal_ = {};
  // On the way out of a station: go on until out, or the next pass would not start.
  if (goal_.action == Action::Leave && now < goal_.until) return;
  // Stands ahead of the checks for a running stay or harvest, so an upgrade that can be bought
  // breaks those off.
  if (PlanUpgrade()) return;

  // Parked or harvesting: stay until the stay is over.
  if (goal_.action == Action::Park && arrived_ && now - lastChange_ < goal_.settle &&
      now - lastChange_ < kLongestPark)
    return;
  // The settle time counts from the last change of pile or cash, not from arrival alone: with
  // settle 1.2 and the last item moved at 10.0 s, the stay ends in the first plan from 11.2 s on.
  // The label and time are kept so that SetPark knows to leave first and the planners do not
  // return at once.
  if (goal_.action == Action::Park && arrived_) {
    parkDoneAt_ = now;
    lastParked_ = goal_.label;
    goal_ = {};
  }
  if (goal_.action == Action::Harvest && goal_.target && IsAlive(*goal_.target)) {
    // lastChange_ moves with each change of health, so a slow harvest goes on as long as hits
    // land. A dead target drops through and a new goal is chosen below.
    if (now - lastChange_ < kHarvestGiveUp) return;
    Shun(goal_.target->Id());
    goal_ = {};
  }
  // An item that lies out of reach (on a ledge, inside a rock): leave it for a while.
  if (goal_.action == Action::Drive && goal_.item && now - goal_.since > kPickupGiveUp) {
    // SetDrive keeps the start time across replans for the same item, so this limit is really
    // reached. Shunning the item makes FetchRaw choose something else.
    Shun(goal_.item);
    goal_ = {};
  }

  // A site whose order is delivered but that has not completed (a save cut short between the
  // two): one more visit completes it.
  for (OrderPlace* place : Live(scene_.places)) {
    OrderManager* m = place->orderManager.Get();
    OrderCompletion* completion = place->orderCompletion.Get();
    if (!m || !completion || completion->isCompleted() || !place->triggerHelper) continue;
    if (!m->CurrentOrderInfo() || !m->CurrentOrderInfo()->isOrderFinished()) continue;
    SetPark(place->triggerHelper->transform().position(), 1.2f, "complete " + SiteName(*m));
    return;
  }

  // An order once chosen is kept until it is finished or its object goes inactive. Choosing anew
  // in each plan could send the vehicle back and forth between sites as their counts change.
  OrderManager* order = order_.Get();
  const bool keep = order && order->gameObject().activeInHierarchy() && order->CurrentOrderInfo() &&
                    !order->CurrentOrderInfo()->isOrderFinished();
  if (!keep) {
    order = nullptr;
    // The order with the least missing wins, and on a tie the first found: 12, 5 and 5 missing
    // picks the second.
    int best = std::numeric_limits<int>::max();
    for (OrderManager* m : Live(scene_.orders)) {
      const OrderInfo* info = m->CurrentOrderInfo();
      if (!info || info->isOrderFinished()) continue;
      const int left = Missing(*info);
      if (left < best) best = left, order = m;
    }
    order_ = engine::Ref<OrderManager>(order);
  }
  if (!order) {
    // Nothing to build: sell what is carried and collect cash.
    if (!FetchCash()) {
      Release();
      goal_ = {};
      goal_.label = "idle";
    }
    return;
  }
  PlanOrder(*order);
}

bool Autopilot::PlanPanels() {
  // The start screen: a tap anywhere on it starts the game.
  for (StartPanel* start : Live(scene_.startPanels)) {
    // Returns true while the panel is up, even between taps, so nothing below it in the plan runs.
    if (!start->IsActive() || !start->content) continue;
    Vector3 pixel;
    if (world_.time().time - lastTap_ >= kTapInterval && ButtonPixel(*start->content, pixel))
      SetTap(pixel, "start");
    else
      Release();
    return true;
  }
  return false;
}

bool Autopilot::PlanUpgrade() {
  PlayerUpgrade* upgrade = scene_.upgrade.Get();
  // False lets Plan go on with its other work; true means that the upgrade has claimed the goal.
  if (!upgrade || !upgrade->CanUpgrade()) return false;  // the last level, or not the cash
  const double now = world_.time().time;
  // On the pad the panel opens: press its upgrade button up to the last level.
  if (UpgradePanel* panel = scene_.upgradePanel.Get();
      panel && panel->IsActive() && panel->content) {
    Vector3 pixel;
    engine::GameObject* button = NamedBelow(*panel->content, "Upgrade");
    if (button && now - lastTap_ >= kTapInterval && ButtonPixel(*button, pixel)) {
      SetTap(pixel, "upgrade capacity");
      return true;
    }
    // Between two taps, or while the button cannot be pressed, the stay on the pad goes on.
    if (goal_.action == Action::Park && goal_.label == "to the upgrade pad") return true;
  }
  UpgradePad* pad = scene_.pad.Get();
  if (!pad) return false;
  SetPark(pad->transform().position(), 1.0f, "to the upgrade pad");
  return true;
}

bool Autopilot::PlanDecor() {
  UIManager* ui = UIManager::instance.Get();
  if (!ui) return false;
  const double now = world_.time().time;
  Vector3 pixel;
  // True while a decoration screen is up, also when no tap is due, which keeps Plan from driving
  // meanwhile.
  if (ui->IsDecorStartMenuActive()) {
    if (now - lastTap_ >= kTapInterval && ui->decorStartMenu &&
        ButtonPixel(*ui->decorStartMenu, pixel))
      SetTap(pixel, "decorate");
    else
      Release();
    return true;
  }
  const bool decorView = !ui->decorObjects.empty() && ui->decorObjects.front() &&
                         ui->decorObjects.front()->activeInHierarchy();
  if (!decorView) return false;
  Release();
  if (now - lastTap_ < kTapInterval) return true;
  // A variant of the kind shown, else whatever is left to press (the close button at the end).
  for (DecorScrollButton* choice : world_.FindObjectsOfType<DecorScrollButton>()) {
    // A variant with its check mark showing is already taken, so the next one is tried.
    if (choice->checkMark && choice->checkMark->activeSelf()) continue;
    // Its "Get" button takes the variant; the button itself only shows it.
    engine::GameObject& button = choice->gameObject();
    for (int i = 0; i < button.ChildCount(); ++i) {
      engine::GameObject& child = *button.Child(i);
      if (child.Name() == "Get" && ButtonPixel(child, pixel)) {
        SetTap(pixel, "decor: take " + button.Name());
        return true;
      }
    }
    if (ButtonPixel(button, pixel)) {
      SetTap(pixel, "decor: " + choice->gameObject().Name());
      return true;
    }
  }
  // Other buttons, such as the one that closes the view, are pressed only once no choice buttons
  // are found; otherwise the view could close before a variant is taken.
  const bool choicesShown = !world_.FindObjectsOfType<DecorScrollButton>().empty();
  for (const auto& object : ui->decorObjects) {
    if (!object || choicesShown) continue;
    if (ButtonPixel(*object, pixel)) {
      SetTap(pixel, "decor: close");
      return true;
    }
  }
  return true;
}

// Needs a current, unfinished order, which Plan has checked. It decides between delivering, making
// room and fetching.
void Autopilot::PlanOrder(OrderManager& order) {
  const OrderInfo& info = *order.CurrentOrderInfo();
  int useful = 0;
  bool coveredAll = true;
  std::string fetch;
  int fetchWanted = 0;
  for (const OrderInfoPart& part : info.orderList) {
    if (part.currentResourceCount <= 0) continue;
    const std::string kind(ToString(part.resourceType));
    const int have = kind == "cash" ? Cash() : PileCount(kind);
    // Only what the order still wants counts as useful. With 5 of an item and 100 cash wanted, and
    // 3 and 40 at hand, useful is 43, coveredAll is false, and the next fetch is 2 of the item.
    useful += std::min(have, part.currentResourceCount);
    if (have >= part.currentResourceCount) continue;
    coveredAll = false;
    // Items first, cash last: cash takes no room on the pile.
    if (fetch.empty() || (fetch == "cash" && kind != "cash")) {
      fetch = kind;
      fetchWanted = part.currentResourceCount - have;
    }
  }
  auto* place = order.gameObject().GetComponentInChildren<OrderPlace>();
  if (!place) {
    for (OrderPlace* p : Live(scene_.places))
      if (p->orderManager.Get() == &order) place = p;
  }
  // The trigger's position is preferred, as the order object itself may stand elsewhere.
  const Vector3 placePoint = place && place->triggerHelper
                                 ? place->triggerHelper->transform().position()
                                 : order.transform().position();
  // SetPark and the check below compare this text, so DisposeJunk has to build the same label for
  // the same site.
  const std::string label = "deliver to " + SiteName(order);
  // A nearly full pile goes to the site first: a tree or rock drops more than one cell takes.
  const bool full = PileFree() <= 0 || (PileFree() < 3 && useful > 0);
  // For 2 s after a stay here the site is not the first choice again; otherwise items it did not
  // take would bring the vehicle straight back.
  const bool justDelivered = lastParked_ == label && world_.time().time - parkDoneAt_ < 2.0;
  // Goes now if everything is covered, if the pile is nearly full, or if only cash is missing: any
  // missing item would have replaced "cash" in fetch. With 2 free and something useful aboard it
  // delivers; with 2 free and nothing useful it keeps fetching.
  if (useful > 0 && !justDelivered && (coveredAll || full || fetch == "cash")) {
    SetPark(placePoint, 1.2f, label);
    return;
  }
  if (full) {
    if (DisposeJunk(order)) return;
    if (useful > 0) {
      SetPark(placePoint, 1.2f, label);
      return;
    }
  }
  if (!fetch.empty()) {
    bool planned = false;
    // A kind nothing in the scene drops comes from the factory that makes it.
    if (fetch == "cash")
      planned = FetchCash();
    else
      planned = FetchRaw(fetch) || FetchProduct(fetch, fetchWanted);
    if (planned) return;
  }
  // Nothing could be fetched, so even a part delivery, or one just after the last, is better than
  // standing still.
  if (useful > 0) {
    SetPark(placePoint, 1.2f, label);
    return;
  }
  Release();
  goal_ = {};
  goal_.label = "waiting";
}

// Sets a goal to get one item of the kind: the nearest one on the ground within reach, else the
// nearest living harvestable that drops it. False when the pile is full or neither exists, which
// lets the caller try another source.
bool Autopilot::FetchRaw(const std::string& kind) {
  const Vector3 at = VehiclePosition();
  if (PileFree() <= 0) return false;
  // Items of the kind lying about first.
  ResourceItem* nearest = nullptr;
  // The starting value doubles as the limit: an item 14 m away or farther is never nearer than
  // best.
  float best = kPickupReach;
  if (!lyingFresh_) {
    // Once per plan: the items on the ground now.
    lying_.clear();
    for (ResourceItem* item : world_.FindObjectsOfType<ResourceItem>())
      if (IsLying(*item) && !InsideSolid(item->transform().position())) lying_.emplace_back(item);
    lyingFresh_ = true;
  }
  for (ResourceItem* item : Live(lying_)) {
    if (item->ItemName() != kind || !IsLying(*item) || Shunned(*item)) continue;
    const float d = FlatDistance(item->transform().position(), at);
    if (d < best) best = d, nearest = item;
  }
  if (nearest) {
    // The item's id goes into the goal so that its pickup can be timed and given up.
    SetDrive(nearest->transform().position(), 0.6f, "pick up " + kind, nearest->Id());
    return true;
  }
  Damageable* target = nullptr;
  best = std::numeric_limits<float>::max();
  for (size_t i = 0; i < scene_.damageables.size(); ++i) {
    Damageable* d = scene_.damageables[i].Get();
    if (!d || scene_.dropKinds[i] != kind || !IsAlive(*d) || Shunned(*d)) continue;
    const float dist = FlatDistance(d->transform().position(), at);
    if (dist < best) best = dist, target = d;
  }
  if (!target) return false;
  SetHarvest(*target);
  return true;
}

// Works one factory through its stages: collect what is ready, feed what is carried, wait for what
// is queued, or gather more input. If none applies, the next factory making this kind is tried.
bool Autopilot::FetchProduct(const std::string& kind, int wanted) {
  for (FactoryManager* factory : Live(scene_.factories)) {
    const ResourceItem* out = factory->ResourceItem_output();
    const ResourceItem* in = factory->ResourceItem_input();
    if (!out || !in || out->ItemName() != kind) continue;
    auto* outlet = factory->gameObject().GetComponentInChildren<FactoryOutput>();
    auto* intake = factory->gameObject().GetComponentInChildren<FactoryInput>();
    if (!outlet || !intake) continue;
    const StackPlace* outPile = factory->stackPlace_output.Get();
    const StackPlace* inPile = factory->stackPlace_input.Get();
    const int ready = outPile ? outPile->UsedCapacity() : 0;
    // Counts input on the pile and output still to come as products under way, taking one input
    // for one output.
    const int queued =
        (inPile ? inPile->UsedCapacity() : 0) + static_cast<int>(factory->WaitingOutputCount());
    const std::string& inKind = in->ItemName();
    const double now = world_.time().time;
    const std::string outLabel = "collect " + kind + " at " + factory->gameObject().Name();
    const std::string inLabel = "feed " + inKind + " to " + factory->gameObject().Name();
    const bool outJustDone = lastParked_ == outLabel && now - parkDoneAt_ < 1.0;
    // Finished goods are taken as soon as there are any. The one-second pause after a stay lets
    // the other stages have a turn.
    if (ready > 0 && PileFree() > 0 && !outJustDone) {
      SetPark(outlet->transform().position(), 2.5f, outLabel);
      return true;
    }
    const int carriedIn = PileCount(inKind);
    // Feeds once the load covers the rest: with 6 wanted, none ready and 2 queued, 4 carried are
    // enough, while 3 send the vehicle for more unless the pile is full.
    if (carriedIn > 0 && (carriedIn >= wanted - ready - queued || PileFree() <= 0)) {
      SetPark(intake->transform().position(), 1.5f, inLabel);
      return true;
    }
    // Enough is already under way, or there is no room to gather more, so it waits at the outlet.
    if (ready + queued >= wanted || (queued > 0 && PileFree() <= 0)) {
      SetPark(outlet->transform().position(), 2.5f, outLabel);
      return true;
    }
    if (FetchRaw(inKind)) return true;
    // No more input can be found, so a short load is fed rather than held back.
    if (carriedIn > 0) {
      SetPark(intake->transform().position(), 1.5f, inLabel);
      return true;
    }
    if (queued > 0) {
      SetPark(outlet->transform().position(), 2.5f, outLabel);
      return true;
    }
  }
  return false;
}

// Tries in turn: selling the load, a cash pile worth the trip, harvesting something to sell, any
// cash pile, and waiting where cash appears.
bool Autopilot::FetchCash() {
  const Vector3 at = VehiclePosition();
  // A cash pile with cash on it, nearest first.
  CashCollect* pickup = nullptr;
  float best = std::numeric_limits<float>::max();
  for (CashCollect* c : Live(scene_.cashPoints)) {
    if (!c->stackPlace || !c->stackPlace->HasAnyItem() || !c->triggerHelper) continue;
    const float d = FlatDistance(c->triggerHelper->transform().position(), at);
    if (d < best) best = d, pickup = c;
  }
  SellMarket* market = FirstLive(scene_.markets);
  if (market && !market->inputTriggerHelper) market = nullptr;
  // Whatever is carried goes to the market, so callers should first have dealt with items an order
  // needs.
  if (market && PileUsed() > 0) {
    SetPark(market->inputTriggerHelper->transform().position(), 1.2f, "sell at the market");
    return true;
  }
  // A pile below 4 is left to grow while there is something to harvest for sale; further down it
  // is taken at any size.
  if (pickup && pickup->stackPlace->UsedCapacity() >= 4) {
    SetPark(pickup->triggerHelper->transform().position(), 0.8f, "collect cash");
    return true;
  }
  if (market) {
    // Something to sell: the nearest harvest of a kind worth selling (its ResourceKind).
    const std::string* sellKind = nullptr;
    best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < scene_.damageables.size(); ++i) {
      Damageable* d = scene_.damageables[i].Get();
      if (!d || !scene_.dropSells[i] || !IsAlive(*d) || Shunned(*d)) continue;
      const float dist = FlatDistance(d->transform().position(), at);
      // Points into the scene cache. That holds because the cache is rebuilt only at the start of
      // Plan, never during this search.
      if (dist < best) best = dist, sellKind = &scene_.dropKinds[i];
    }
    if (sellKind && PileFree() > 0 && FetchRaw(*sellKind)) return true;
  }
  if (pickup) {
    SetPark(pickup->triggerHelper->transform().position(), 3.0f, "collect cash");
    return true;
  }
  // Only producers: wait by the one that makes cash.
  for (CashCollect* c : Live(scene_.cashPoints)) {
    if (!c->triggerHelper) continue;
    SetPark(c->triggerHelper->transform().position(), 3.0f, "wait for cash");
    return true;
  }
  return false;
}

// Makes room on a full pile by finding a taker for the load: another order, then a factory with
// space, then the market. False when there is none.
bool Autopilot::DisposeJunk(OrderManager& order) {
  // Another open order that takes what is carried.
  for (OrderManager* other : Live(scene_.orders)) {
    if (other == &order || !other->CurrentOrderInfo()) continue;
    for (const OrderInfoPart& part : other->CurrentOrderInfo()->orderList) {
      const std::string kind(ToString(part.resourceType));
      // Cash is skipped because it is not on the pile and giving it away would free no room.
      if (part.currentResourceCount <= 0 || kind == "cash" || PileCount(kind) == 0) continue;
      auto* place = other->gameObject().GetComponentInChildren<OrderPlace>();
      if (!place || !place->triggerHelper) continue;
      SetPark(place->triggerHelper->transform().position(), 1.2f, "deliver to " + SiteName(*other));
      return true;
    }
  }
  // A factory that takes it.
  for (FactoryManager* factory : Live(scene_.factories)) {
    const ResourceItem* in = factory->ResourceItem_input();
    auto* intake = factory->gameObject().GetComponentInChildren<FactoryInput>();
    const StackPlace* inPile = factory->stackPlace_input.Get();
    if (!in || !intake || !inPile || !inPile->HasCapacity() || PileCount(in->ItemName()) == 0)
      continue;
    SetPark(intake->transform().position(), 1.5f,
            "feed " + in->ItemName() + " to " + factory->gameObject().Name());
    return true;
  }
  if (SellMarket* market = FirstLive(scene_.markets); market && market->inputTriggerHelper) {
    SetPark(market->inputTriggerHelper->transform().position(), 1.2f, "sell at the market");
    return true;
  }
  return false;
}

// --- Goals ---------------------------------------------------------------------------------

void Autopilot::SetDrive(const Vector3& point, float arrive, std::string label,
                         engine::ObjectId item) {
  // Planning sets the same drive again several times a second. An equal label and item keep the
  // old start time, without which the pickup limit would start over each time.
  const bool same = goal_.action == Action::Drive && goal_.label == label && goal_.item == item;
  if (!same) arrived_ = false;
  const double since = same ? goal_.since : world_.time().time;
  goal_ = {};
  goal_.action = Action::Drive;
  goal_.point = point;
  goal_.arrive = arrive;
  goal_.label = std::move(label);
  goal_.item = item;
  goal_.since = since;
}

void Autopilot::SetPark(const Vector3& point, float settle, std::string label) {
  // The same stay planned again must change nothing: resetting arrived_ would restart the settle
  // time with each plan.
  if (goal_.action == Action::Park && goal_.label == label) return;
  // A station moves items only in the pass that entering starts: to go on after a stay,
  // leave its volume and come in again.
  if (label == lastParked_ && FlatDistance(VehiclePosition(), point) < kLeave - 1.0f) {
    // lastParked_ stays set, so the same label comes here until the vehicle is 5 m away; after
    // that the stay is set up as a new entry.
    SetLeave(point, "leave " + label);
    return;
  }
  goal_ = {};
  goal_.action = Action::Park;
  goal_.point = point;
  goal_.arrive = 1.0f;
  goal_.settle = settle;
  goal_.label = std::move(label);
  arrived_ = false;
}

void Autopilot::SetHarvest(Damageable& target) {
  if (goal_.action == Action::Harvest && goal_.target.Get() == &target) return;
  goal_ = {};
  goal_.action = Action::Harvest;
  // The position is taken once; a target that moves afterwards is not followed.
  goal_.point = target.transform().position();
  goal_.target = engine::Ref<Damageable>(&target);
  goal_.label = "harvest " + target.gameObject().Name();
  // Health and time are set here because the give-up and back-off timers run from the last change;
  // old values would end the new harvest early.
  lastHp_ = Health(target);
  lastChange_ = world_.time().time;
}

void Autopilot::SetLeave(const Vector3& point, std::string label) {
  Vector3 away = VehiclePosition() - point;
  away.y = 0;
  // Within 0.1 m of the centre there is no usable direction, so a fixed one is taken. Otherwise it
  // drives straight on outward: from (2, 0) with the station at (0, 0) the goal is (6, 0).
  away = math::Magnitude(away) > 0.1f ? math::Normalize(away) : Vector3{0, 0, -1};
  goal_ = {};
  goal_.action = Action::Leave;
  goal_.point = point + away * kLeave;
  goal_.arrive = 1.0f;
  // Ends the leave after 5 s even when the way out is blocked.
  goal_.until = world_.time().time + 5.0;
  goal_.label = std::move(label);
}

bool Autopilot::InReach(const Damageable& target) const {
  const DamagerAgent* agent = scene_.agent.Get();
  if (!agent) return false;
  for (const engine::Ref<Damageable>& d : agent->damageablesInRange)
    if (d.Get() == &target) return true;
  return false;
}

bool Autopilot::Shunned(const engine::Object& object) const {
  const double now = world_.time().time;
  // An entry past its time no longer counts, though it stays in the list until the next Shun
  // clears it out.
  for (const ShunEntry& s : shunned_)
    if (s.id == object.Id() && now < s.until) return true;
  return false;
}

bool Autopilot::InsideSolid(const Vector3& point) const {
  for (const engine::BoxCollider* box : Live(scene_.solids)) {
    if (!box->enabled()) continue;
    // Testing in the box's own space takes care of its rotation and scale. A box of size 2 reaches
    // 1 to each side of its centre, and a point on the face counts as inside.
    const Vector3 local = box->transform().InverseTransformPoint(point) - box->center();
    const Vector3 half = box->size() * 0.5f;
    if (std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z)
      return true;
  }
  return false;
}

void Autopilot::Shun(const engine::ObjectId& id) {
  const double now = world_.time().time;
  std::erase_if(shunned_, [now](const ShunEntry& s) { return now >= s.until; });
  shunned_.push_back({id, now + kShunTime});
}

void Autopilot::SetTap(const Vector3& pixel, std::string label) {
  // Lifts a steering finger first, so that the tap is a new press at its own place and not a
  // continued drag.
  Release();
  goal_ = {};
  goal_.action = Action::Tap;
  goal_.tapPixel = pixel;
  goal_.label = std::move(label);
  tapPending_ = true;
}

// --- Acting --------------------------------------------------------------------------------

void Autopilot::Release() {
  // Does nothing when no finger is down, so it can be called freely. Clearing fingerDown_ along
  // with the lift keeps the flag in step with what was fed.
  if (!fingerDown_) return;
  input_.FeedPointer(false);
  fingerDown_ = false;
}

void Autopilot::Steer(const Vector3& point, float /*dt*/) {
  const double now = world_.time().time;
  const Vector3 at = VehiclePosition();
  Vector3 to{point.x - at.x, 0, point.z - at.z};
  const float distance = math::Magnitude(to);
  // On the spot there is no direction, and the division below would be by zero.
  if (distance < 1e-3f) return;
  to = to / distance;

  // No headway for a while: swerve to one side for a moment, alternating sides.
  if (FlatDistance(at, headwayFrom_) > 1.5f || !fingerDown_) {
    // Having moved more than 1.5 m, or starting a new drag, sets a new mark to measure headway
    // from.
    headwayFrom_ = at;
    headwayAt_ = now;
  } else if (now - headwayAt_ > 2.0 && now >= detourUntil_) {
    detourUntil_ = now + 1.0;
    detourSign_ = -detourSign_;
    headwayAt_ = now;
  }
  // Turns the direction a quarter to one side: (0, 1) in x and z becomes (-1, 0) with sign 1 and
  // (1, 0) with sign -1.
  if (now < detourUntil_) to = Vector3{-to.z * detourSign_, 0, to.x * detourSign_};

  const float side = static_cast<float>(std::min(input_.screenWidth(), input_.screenHeight()));
  const float radius = dragMax_ * side;
  // Full power from 6 m on, half at 3 m, and never below 0.3, so that the drag does not fade out
  // close to the goal. With a radius of 120 pixels, 3 m gives a drag of 60.
  const float power = math::Clamp(distance / 6.0f, 0.3f, 1.0f);
  // The first call only presses; the drag follows from the next one, measured from this origin.
  if (!fingerDown_) {
    origin_ = DragOrigin();
    input_.FeedPointer(true, origin_.x, origin_.y);
    fingerDown_ = true;
    return;
  }
  // World x maps to screen x and world z to screen y.
  input_.FeedPointerMove(origin_.x + to.x * radius * power, origin_.y + to.z * radius * power);
}

void Autopilot::Act(float dt) {
  const double now = world_.time().time;
  const Vector3 at = VehiclePosition();
  switch (goal_.action) {
    case Action::None:
      Release();
      break;
    case Action::Tap:
      // A tap takes two calls: the press in one frame and the lift in the next. The interval
      // between taps counts from the lift.
      if (tapPending_) {
        input_.FeedPointer(true, goal_.tapPixel.x, goal_.tapPixel.y);
        fingerDown_ = true;
        tapPending_ = false;
      } else {
        Release();
        lastTap_ = now;
        goal_ = {};
        nextPlan_ = now;  // the next tap or the way on
      }
      break;
    case Action::Drive:
      // The goal stays after arrival, and the plan in the next frame decides what follows.
      if (FlatDistance(at, goal_.point) <= goal_.arrive) {
        Release();
        nextPlan_ = now;
      } else {
        Steer(goal_.point, dt);
      }
      break;
    case Action::Leave:
      if (FlatDistance(at, goal_.point) <= goal_.arrive || now >= goal_.until) {
        Release();
        goal_ = {};
        nextPlan_ = now;
      } else {
        Steer(goal_.point, dt);
      }
      break;
    case Action::Park: {
      const int pile = PileUsed();
      const int32_t cash = Cash();
      // Each item or coin moved restarts the settle time, so the vehicle stays while the station
      // is still working.
      if (pile != lastPile_ || cash != lastCash_) {
        lastPile_ = pile;
        lastCash_ = cash;
        lastChange_ = now;
      }
      const float d = FlatDistance(at, goal_.point);
      if (!arrived_) {
        if (d <= goal_.arrive) {
          arrived_ = true;
          // The settle time starts no earlier than arrival, however long the drive took.
          lastChange_ = now;
          Release();
        } else {
          Steer(goal_.point, dt);
        }
      } else if (d > goal_.arrive + 2.5f) {
        arrived_ = false;  // rolled out of the station: back in
        Steer(goal_.point, dt);
      } else {
        Release();
      }
      break;
    }
    case Action::Harvest:
      ActHarvest(dt);
      break;
  }
}

// Repeats approach, let go and back off until the target dies or Plan gives it up.
void Autopilot::ActHarvest(float dt) {
  Damageable* target = goal_.target.Get();
  if (!target) {
    goal_ = {};
    return;
  }
  const double now = world_.time().time;
  const Vector3 at = VehiclePosition();
  if (const float health = Health(*target); health != lastHp_) {
    lastHp_ = health;
    lastChange_ = now;
  }
  // A retreat under way comes before the reach test, or passing within reach would cut it short.
  // It ends within 1 m of its point or after 4 s.
  if (goal_.retreating) {
    if (FlatDistance(at, goal_.retreatPoint) > 1.0f && now < goal_.until) {
      Steer(goal_.retreatPoint, dt);
      return;
    }
    goal_.retreating = false;
  }
  // In the tool's reach: let go so the tool works (it does not while the finger steers).
  if (InReach(*target)) {
    Release();
    return;
  }
  // Too close for the reach, which starts ahead of the vehicle, or standing with no hit: back
  // off and come in again.
  const float d = FlatDistance(at, goal_.point);
  // While the target is in reach the code above has already returned, so a standstill there is
  // ended by Plan's give-up time, not here. Out of reach, it backs off below 1.6 m, or with the
  // finger up and no change of health for 3 s.
  if (d < kTooClose || (!fingerDown_ && now - lastChange_ > 3.0)) {
    Vector3 away = at - goal_.point;
    away.y = 0;
    away = math::Magnitude(away) > 0.1f ? math::Normalize(away) : Vector3{0, 0, -1};
    goal_.retreating = true;
    // Measured from the target, not the vehicle: from 1 m away it backs off 3.5 m, to 4.5 m.
    goal_.retreatPoint = goal_.point + away * kRetreat;
    goal_.until = now + 4.0;
    Steer(goal_.retreatPoint, dt);
    return;
  }
  Steer(goal_.point, dt);
}

void Autopilot::BeginFrame() {
  if (!PlayerManager::instance) return;
  const double now = world_.time().time;
  if (startTime_ < 0) startTime_ = now;
  const int pile = PileUsed();
  // Growth outside a park goal counts as harvested; during one it comes from a station. From 3 to
  // 5 adds 2, while a shrinking pile only moves the baseline.
  if (pile > pileBefore_ && goal_.action != Action::Park) harvested_ += pile - pileBefore_;
  pileBefore_ = pile;
  if (now >= nextPlan_) {
    Plan();
    // Set before Act runs, because Act may overwrite it with the current time to get a plan in the
    // next frame. Acting after planning also lets a new goal take effect in the same frame.
    nextPlan_ = now + kPlanInterval;
  }
  Act(world_.time().deltaTime);
}
