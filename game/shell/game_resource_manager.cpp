#include "game/shell/game_resource_manager.h"

#include <algorithm>

#include "engine/log/log.h"
#include "game/shell/cash.h"
#include "game/shell/level_number.h"

void GameResourceManager::Awake() {
  Instance = this;
  Gather();
  std::stable_sort(dataSources.begin(), dataSources.end(),
                   [](const engine::Ref<GameResource<>>& a, const engine::Ref<GameResource<>>& b) {
                     return a->InitOrder() < b->InitOrder();
                   });
  // A copy: a resource's initialisation must not disturb the walk.
  const auto sources = dataSources;
  for (const auto& resource : sources)
    if (resource) resource->OnAwake();
}

void GameResourceManager::OnDestroy() {
  for (const auto& resource : dataSources)
    if (resource) resource->ClearEvents();
  // A newer manager that already took over keeps its place.
  if (Instance == this) Instance = nullptr;
}

GameResource<>* GameResourceManager::FindEventByType(const engine::TypeInfo& type) {
  GameResourceManager* manager = Instance.Get();
  if (!manager) return nullptr;
  for (const auto& resource : manager->dataSources)
    if (resource && &resource->Type() == &type) return resource.Get();
  return nullptr;
}

// The resource fields in declaration order; an empty one is skipped with a warning, since the
// statics of that resource then have nothing to forward to.
void GameResourceManager::Gather() {
  dataSources.clear();
  auto gather = [this](const engine::Ref<GameResource<>>& resource, const char* field) {
    if (resource) {
      dataSources.push_back(resource);
    } else {
      engine::log::Warning("resources: GameResourceManager on '{0}' has no '{1}' asset",
                           gameObject().Name(), field);
    }
  };
  gather(cash, "cash");
  gather(levelNumber, "levelNumber");
}

BH_REFLECT(GameResourceManager) {
  return engine::TypeBuilder<GameResourceManager>("GameResourceManager")
      .Field<&GameResourceManager::cash>("cash")
      .Field<&GameResourceManager::levelNumber>("levelNumber")
      .Order(-1000)
      .Build();
}
