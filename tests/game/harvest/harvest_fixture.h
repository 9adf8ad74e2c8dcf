#pragma once
// Test ground for harvesting: the item test ground (level ground, item layers, a code-made item
// template) plus builders for tool templates, damageables and part breakers made in code.
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "game/harvest/damageable.h"
#include "game/harvest/damageable_part.h"
#include "game/harvest/damageable_part_shaker.h"
#include "game/harvest/damageable_resource.h"
#include "game/harvest/damager_tool.h"
#include "game/items/game_layers.h"
#include "tests/game/items/item_fixture.h"

namespace harvest_test {

class HarvestWorldTest : public items_test::ItemWorldTest {
 protected:
  /// A tool template that only carries a name (what damageables read of it).
  DamagerTool* MakeToolTemplate(const std::string& toolName) {
    engine::GameObject* go = world().CreateTemplate(toolName);
    auto* tool = go->AddComponent<DamagerTool>();
    tool->ToolName = toolName;
    return tool;
  }

  /// An active damageable with a box hit volume on the damageable layer; `configure` runs
  /// before it wakes.
  template <class T = Damageable, class F>
  T* MakeDamageable(const std::string& name, const engine::Vector3& position, F&& configure) {
    engine::GameObject* go = MakeInactive(name);
    go->transform().SetPosition(position);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetIsTrigger(true);
    box->SetLayer(GameLayers::kDamageable);
    box->SetSize({1, 2, 1});
    box->SetCenter({0, 1, 0});
    T* d = go->AddComponent<T>();
    d->damageableTrigger = box;
    if (!toolTemplate_) toolTemplate_ = MakeToolTemplate("cutter");
    d->damagerToolTemplate = toolTemplate_;
    configure(*d);
    go->SetActive(true);
    return d;
  }

  /// Number of live (non-template) items.
  int ItemCount() { return static_cast<int>(world().FindObjectsOfType<ResourceItem>().size()); }

  engine::Ref<DamagerTool> toolTemplate_;  // a Ref: tests may replace the World
};

}  // namespace harvest_test
