#pragma once
// GameResourceManager: the scene component that initialises the shared game resources. At
// creation it publishes itself in `Instance` (the last created wins), gathers its resource
// fields in declaration order, sorts them by InitOrder (stable) and loads each one; at
// destruction it drops their listeners, so no listener of an ended scene is called again.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/shell/game_resource.h"

class Cash;
class LevelNumber;

class GameResourceManager : public engine::Component {
  BH_OBJECT(GameResourceManager, engine::Component)

  /// Designer input: the money figure shown by the HUD.
  engine::Ref<Cash> cash;
  /// The live manager; absent before the first one is created and after it is destroyed.
  static inline engine::Ref<GameResourceManager> Instance;

 private:
  std::vector<engine::Ref<GameResource<>>> dataSources;

 public:
  /// Designer input: the current level number.
  engine::Ref<LevelNumber> levelNumber;

  void Awake() override;
  void OnDestroy() override;

  /// The first resource of the live manager whose exact class is `type`; nullptr when there is
  /// no live manager or it holds none.
  static GameResource<>* FindEventByType(const engine::TypeInfo& type);

  /// The gathered resources, in initialisation order.
  const std::vector<engine::Ref<GameResource<>>>& DataSources() const { return dataSources; }

 private:
  void Gather();
};
