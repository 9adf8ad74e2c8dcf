#include "game/shell/game_event.h"

#include "game/shell/events_manager.h"
#include "game/shell/game_event_simple.h"
#include "game/shell/panel_event.h"

// The bases are abstract; their tables exist for the type chain of the concrete assets.
BH_REFLECT(GameEventBase) {
  return engine::TypeBuilder<GameEventBase>("GameEventBase").Build();
}

BH_REFLECT_NAMED(GameEvent<>, GameEvent) {
  return engine::TypeBuilder<GameEvent<>>("GameEvent").Build();
}

BH_REFLECT(GameStartEvent) {
  return engine::TypeBuilder<GameStartEvent>("GameStartEvent").Build();
}

void GameEventsManager::GatherEvents(std::vector<engine::Ref<GameEventBase>>& out) {
  out.push_back(gameStartEvent);
}

// Managers initialise first, at their creation, before anything registers with an event.
BH_REFLECT(GameEventsManager) {
  return engine::TypeBuilder<GameEventsManager>("GameEventsManager")
      .Field<&GameEventsManager::gameStartEvent>("gameStartEvent")
      .Order(-1000)
      .Build();
}

BH_REFLECT(PanelEvent) {
  return engine::TypeBuilder<PanelEvent>("PanelEvent")
      .Operation("Show", &PanelEvent::Show)
      .Operation("Hide", &PanelEvent::Hide)
      .Build();
}
