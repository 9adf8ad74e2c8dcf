#pragma once
// DummyCode: the developer's keyboard cheats. Every frame, keys that went down this frame:
//   =      time scale + 0.5, clamped to 1..10, logged as "time scale : <scale>"
//   -      time scale − 0.5, clamped to 1..10 (never below normal speed), logged the same way
//   R      the full reset (ClearGame): the game starts again as on a fresh install
//   1..9,0 adds `addAmount` of the catalogue's first ten templates to the player's inventory
//          (nothing for a position the catalogue does not have)
//   C      drops one `resourceItem` at `resourcePoint` (CreateResource)
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/input/key.h"
#include "engine/tasks/task.h"

class ResourceInventory;
class ResourceItem;
class ResourceItemsList;

class DummyCode : public engine::Component {
  BH_OBJECT(DummyCode, engine::Component)

  /// The player's inventory.
  engine::Ref<ResourceInventory> resourceInventory;
  /// Catalogue whose first ten templates the number keys add.
  engine::Ref<ResourceItemsList> resourceItemsList;
  /// Amount added per number key press.
  int32_t addAmount = 3000;
  /// Where the C key drops an item.
  engine::Ref<engine::Transform> resourcePoint;
  /// The item template that the C key drops.
  engine::Ref<ResourceItem> resourceItem;
  /// The number keys 1, 2, ..., 9, 0 of the top row, for catalogue positions 0 to 9.
  std::vector<engine::Key> keyCodes{engine::Key::Digit1, engine::Key::Digit2, engine::Key::Digit3,
                                    engine::Key::Digit4, engine::Key::Digit5, engine::Key::Digit6,
                                    engine::Key::Digit7, engine::Key::Digit8, engine::Key::Digit9,
                                    engine::Key::Digit0};

  /// The full reset: destroys the inventory's object (so it stores nothing afterwards), waits
  /// 0.2 s, deletes every stored key, sets normal speed and opens the active scene again.
  void ClearGame();
  /// A copy of `resourceItem` under this object at `resourcePoint`, in its drop state with a
  /// random rotation.
  void CreateResource();

  void Update() override;

 private:
  void ChangeTimeScale(float delta);
  void AddCatalogueItem(size_t position);
  engine::Task ClearGameTask();

  engine::TaskHandle resetTask_;
};
