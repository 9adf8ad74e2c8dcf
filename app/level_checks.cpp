/*
 * Loads each level scene into a world of its own and counts what would leave a player stuck in it.
 * CheckLevels takes the scene list from the start-up file and runs three independent checks per
 * level: orders against the kinds that can be made, sites against the unlock chain, and intakes
 * against a flood of the drivable ground. Each check logs its own errors and returns its fault
 * count, and CheckLevels adds the counts up.
 */
#include "app/level_checks.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_store.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/analytics.h"
#include "engine/storage/key_value_store.h"
#include "game/harvest/damageable_part.h"
#include "game/harvest/damageable_resource.h"
#include "game/items/game_layers.h"
#include "game/items/resource_item.h"
#include "game/items/resource_item_name_enum.h"
#include "game/orders/order_completion.h"
#include "game/orders/order_info.h"
#include "game/orders/order_manager.h"
#include "game/orders/order_place.h"
#include "game/shell/trigger_helper.h"
#include "game/stations/cash_collect.h"
#include "game/stations/cash_producer_manager.h"
#include "game/stations/factory_input.h"
#include "game/stations/factory_manager.h"
#include "game/stations/sell_market.h"
#include "game/vehicle/player_manager.h"

namespace {

namespace fs = std::filesystem;

constexpr int kObstacleLayer = 16;
constexpr float kCell = 1.0f;        // metres per grid cell
constexpr float kHalfWidth = 1.0f;   // the vehicle's half width
constexpr float kReachSlack = 2.5f;  // a pad counts as reached from a cell this close
constexpr float kMapHalf = 80.0f;    // the grid covers ±kMapHalf on x and z

// Parsing is told not to throw: a missing or malformed file gives a discarded value and so an
// empty list, which CheckLevels counts as a fault.
std::vector<std::string> LevelScenes(const fs::path& root) {
  std::vector<std::string> scenes;
  std::ifstream in(root / "scenes" / "startup.json");
  const nlohmann::json startup = nlohmann::json::parse(in, nullptr, false);
  if (startup.is_discarded()) return scenes;
  for (const auto& object : startup.value("objects", nlohmann::json::array()))
    for (const auto& component : object.value("components", nlohmann::json::array()))
      if (component.value("type", "") == "LevelManager")
        for (const auto& scene : component["fields"].value("allScenes", nlohmann::json::array()))
          scenes.push_back(scene.get<std::string>());
  return scenes;
}

// Walks up from the object and puts each parent's name in front, so an error line reads
// root/parent/child.
std::string Path(const engine::GameObject& object) {
  std::string path = object.Name();
  for (const engine::Transform* t = object.transform().parent(); t; t = t->parent())
    path = t->gameObject().Name() + "/" + path;
  return path;
}

// The kinds the level can make: harvested, then turned by factories, then cash.
std::set<std::string> Producible(engine::World& world) {
  std::set<std::string> kinds;
  for (const DamageableResource* d : world.FindObjectsOfType<DamageableResource>(true))
    if (d->resourceItem) kinds.insert(d->resourceItem->resourceName);
  for (const DamageablePart* d : world.FindObjectsOfType<DamageablePart>(true))
    if (d->resourceItem) kinds.insert(d->resourceItem->resourceName);
  // Repeats until a full pass adds nothing, because a factory's input may be made by a factory
  // visited later. With wood harvested and the factories visited as plank to crate, then wood to
  // plank, the first pass adds plank, the second adds crate and the third ends the loop. Kinds are
  // only added, so factories that feed each other cannot keep it running.
  for (bool grew = true; grew;) {
    grew = false;
    for (const FactoryManager* f : world.FindObjectsOfType<FactoryManager>(true))
      if (f->resourceItem_input && f->resourceItem_output &&
          kinds.count(f->resourceItem_input->resourceName) &&
          kinds.insert(f->resourceItem_output->resourceName).second)
        grew = true;
  }
  // Worked out before cash is inserted below, so a market counts only when there is some kind to
  // sell. A cash building needs no goods.
  const bool market = !world.FindObjectsOfType<SellMarket>(true).empty() && !kinds.empty();
  if (market || !world.FindObjectsOfType<CashProducerManager>(true).empty()) kinds.insert("cash");
  return kinds;
}

int CheckOrders(engine::World& world, const std::string& level) {
  const std::set<std::string> kinds = Producible(world);
  int faults = 0;
  for (const OrderManager* manager : world.FindObjectsOfType<OrderManager>(true))
    for (const auto& order : manager->orderInfoList) {
      if (!order) continue;
      for (const OrderInfoPart& part : order->orderList) {
        const std::string kind(ToString(part.resourceType));
        if (kinds.count(kind)) continue;
        engine::log::Error("levels: {0}: {1} asks for {2}, which nothing in the level makes", level,
                           Path(manager->gameObject()), kind);
        ++faults;
      }
    }
  return faults;
}

// The site root an order manager belongs to: the object a predecessor lists.
const engine::GameObject* SiteRoot(const OrderCompletion& site) {
  const engine::Transform* parent = site.transform().parent();
  return parent ? &parent->gameObject() : &site.gameObject();
}

// Walks the unlock chain outwards from the sites shown at the start. `listed` holds the objects
// named in any nextBuildings list; active sites outside it seed `open`. If A is active and lists
// B, while C and D list only each other, A and B are reached and C and D give two faults.
int CheckChain(engine::World& world, const std::string& level) {
  const std::vector<OrderCompletion*> sites = world.FindObjectsOfType<OrderCompletion>(true);
  std::set<const engine::GameObject*> listed;
  for (const OrderCompletion* site : sites)
    for (const auto& next : site->nextBuildings)
      if (next) listed.insert(next.Get());
  std::set<const engine::GameObject*> reached;
  std::vector<const OrderCompletion*> open;
  // Shown from the start: unlisted sites that the scene does not hide itself.
  for (const OrderCompletion* site : sites)
    if (!listed.count(SiteRoot(*site)) && SiteRoot(*site)->activeInHierarchy())
      open.push_back(site);
  while (!open.empty()) {
    const OrderCompletion* site = open.back();
    open.pop_back();
    // A root is expanded only the first time it is popped, which ends the walk when lists loop
    // back.
    if (!reached.insert(SiteRoot(*site)).second) continue;
    // The lists name building objects, not their OrderCompletion components, so the components are
    // looked up beneath each object.
    for (const auto& next : site->nextBuildings)
      if (const engine::GameObject* object = next.Get())
        for (const OrderCompletion* inner :
             const_cast<engine::GameObject*>(object)->GetComponentsInChildren<OrderCompletion>(
                 true))
          open.push_back(inner);
  }
  int faults = 0;
  for (const OrderCompletion* site : sites) {
    if (reached.count(SiteRoot(*site))) continue;
    engine::log::Error("levels: {0}: site {1} is never unlocked (no reached site lists it)", level,
                       Path(*SiteRoot(*site)));
    ++faults;
  }
  return faults;
}

// A 2D grid over the map: cells the vehicle's centre can stand on, flooded from the start.
class DriveGrid {
 public:
  // Builds a 160 by 160 grid that starts free, then blocks the cells under solid, active
  // obstacles. Widening each obstacle by the vehicle's half width lets the flood treat the vehicle
  // as a point: an obstacle from x = 4 to 6 blocks the cells that start at x = 3 to 7.
  explicit DriveGrid(engine::World& world) {
    n_ = static_cast<int>(2 * kMapHalf / kCell);
    blocked_.assign(static_cast<size_t>(n_ * n_), false);
    for (const engine::Collider* c : world.FindObjectsOfType<engine::Collider>(true)) {
      if (c->layer() != kObstacleLayer || c->isTrigger() || !c->gameObject().activeInHierarchy())
        continue;
      engine::Vector3 lo, hi;
      c->GetBounds(lo, hi);
      if (hi.y < 0.3f) continue;  // below the wheels' reach
      Block(lo.x - kHalfWidth, hi.x + kHalfWidth, lo.z - kHalfWidth, hi.z + kHalfWidth);
    }
  }
  // Fills over the four side neighbours and leaves diagonals out, so the vehicle cannot slip
  // between two blocked cells that touch only at a corner. A start off the map or in a blocked
  // cell reaches nothing, and every intake then counts as a fault.
  void Flood(float x, float z) {
    reached_.assign(blocked_.size(), false);
    std::vector<int> open{Index(x, z)};
    if (open[0] < 0) return;
    while (!open.empty()) {
      const int i = open.back();
      open.pop_back();
      if (i < 0 || reached_[static_cast<size_t>(i)] || blocked_[static_cast<size_t>(i)]) continue;
      reached_[static_cast<size_t>(i)] = true;
      const int cx = i % n_, cz = i / n_;
      // The edge tests keep a step from wrapping into another row: with 160 columns, cell 159 ends
      // row 0 and cell 160 begins row 1.
      if (cx > 0) open.push_back(i - 1);
      if (cx < n_ - 1) open.push_back(i + 1);
      if (cz > 0) open.push_back(i - n_);
      if (cz < n_ - 1) open.push_back(i + n_);
    }
  }
  // Needs Flood first, which sizes reached_. It searches a square of cells around the point, since
  // an intake may itself stand in a blocked cell. The slack of 2.5 m rounds up to 3 cells, giving
  // a square of 7 by 7.
  bool Reached(float x, float z) const {
    const int r = static_cast<int>(std::ceil(kReachSlack / kCell));
    for (int dz = -r; dz <= r; ++dz)
      for (int dx = -r; dx <= r; ++dx) {
        const int i = Index(x + static_cast<float>(dx) * kCell, z + static_cast<float>(dz) * kCell);
        if (i >= 0 && reached_[static_cast<size_t>(i)]) return true;
      }
    return false;
  }

 private:
  // Turns metres into a row-major cell number, or -1 off the map: x = 0.5, z = -80 is column 80 of
  // row 0, so 80. The floor matters below zero, where a bare cast would round x = -80.5 into
  // column 0 instead of rejecting it.
  int Index(float x, float z) const {
    const int cx = static_cast<int>(std::floor((x + kMapHalf) / kCell));
    const int cz = static_cast<int>(std::floor((z + kMapHalf) / kCell));
    if (cx < 0 || cz < 0 || cx >= n_ || cz >= n_) return -1;
    return cz * n_ + cx;
  }
  void Block(float x0, float x1, float z0, float z1) {
    // The half-cell margin allows a sample past the far edge, which min pulls back onto it: from 0
    // to 2.7 the samples fall at 0, 1, 2 and 2.7.
    for (float z = z0; z <= z1 + kCell * 0.5f; z += kCell)
      for (float x = x0; x <= x1 + kCell * 0.5f; x += kCell)
        if (const int i = Index(std::min(x, x1), std::min(z, z1)); i >= 0)
          blocked_[static_cast<size_t>(i)] = true;
  }

  int n_ = 0;
  std::vector<bool> blocked_;
  std::vector<bool> reached_;
};

// Without a player there is no start to flood from, so that counts as one fault and the intakes
// are not tested. Stations with a trigger helper are tested at the helper's position, and those
// whose helper is null are passed over.
int CheckIntakes(engine::World& world, const std::string& level) {
  const PlayerManager* player = PlayerManager::instance.Get();
  if (!player) {
    engine::log::Error("levels: {0}: no player vehicle to drive from", level);
    return 1;
  }
  DriveGrid grid(world);
  grid.Flood(player->transform().position().x, player->transform().position().z);
  std::vector<const engine::GameObject*> intakes;
  for (const FactoryInput* f : world.FindObjectsOfType<FactoryInput>(true))
    intakes.push_back(&f->gameObject());
  for (const SellMarket* m : world.FindObjectsOfType<SellMarket>(true))
    if (m->inputTriggerHelper) intakes.push_back(&m->inputTriggerHelper->gameObject());
  for (const CashCollect* c : world.FindObjectsOfType<CashCollect>(true))
    if (c->triggerHelper) intakes.push_back(&c->triggerHelper->gameObject());
  for (const OrderPlace* p : world.FindObjectsOfType<OrderPlace>(true))
    if (p->triggerHelper) intakes.push_back(&p->triggerHelper->gameObject());
  int faults = 0;
  for (const engine::GameObject* intake : intakes) {
    const engine::Vector3 at = intake->transform().position();
    if (grid.Reached(at.x, at.z)) continue;
    engine::log::Error("levels: {0}: {1} at ({2}, {3}) cannot be driven to from the start", level,
                       Path(*intake), at.x, at.z);
    ++faults;
  }
  return faults;
}

}  // namespace

int CheckLevels(const fs::path& assetRoot) {
  const std::vector<std::string> levels = LevelScenes(assetRoot);
  if (levels.empty()) {
    engine::log::Error("levels: the start-up scene lists no level scenes");
    return 1;
  }
  // A scratch store: loading a level must not touch a save.
  engine::Store::SetCurrent(engine::KeyValueStore::OpenInMemory());
  engine::Analytics::SetCurrent(engine::Analytics::InMemory());
  int faults = 0;
  for (const std::string& level : levels) {
    engine::World world;
    engine::AssetStore::Of(world).SetRoot(assetRoot);
    GameLayers::Load(world);
    // A scene that fails to load counts as one fault, and the levels after it are still checked.
    if (!engine::SceneManager::Of(world).LoadNow(level).ok) {
      engine::log::Error("levels: {0}: the scene does not load", level);
      ++faults;
      continue;
    }
    const int before = faults;
    faults += CheckOrders(world, level) + CheckChain(world, level) + CheckIntakes(world, level);
    if (faults == before) engine::log::Info("levels: {0} is sound", level);
  }
  // Detached only after the loop, when each level's world has already been destroyed.
  engine::Store::SetCurrent(nullptr);
  engine::Analytics::SetCurrent(nullptr);
  return faults;
}
