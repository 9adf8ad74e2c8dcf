/*
 * Lends out arc effects and takes them back for reuse. CreatSplash pops an effect and lets its
 * SetData place and show it; the effect calls Stack_Push itself when its flight ends. Effects in
 * flight are not in the pool, so overlapping flights make it grow.
 */
#include "game/items/splash_manager.h"

#include <string>

#include "engine/core/world.h"
#include "game/items/splash_solo.h"

SplashSolo* SplashManager::CreatSplash(engine::Transform& point_start,
                                       engine::Transform& point_end) {
  SplashSolo* solo = Stack_Pop();
  if (solo) solo->SetData(*this, point_start, point_end);
  return solo;
}

// Push an effect once per flight: duplicates are not checked, and a doubled entry could be handed
// to two flights.
void SplashManager::Stack_Push(SplashSolo& targetObject) {
  targetObject.gameObject().SetActive(false);
  splash_stack.emplace_back(&targetObject);
}

SplashSolo* SplashManager::Stack_Pop() {
  // Pooled copies destroyed from outside are dropped.
  while (!splash_stack.empty() && !splash_stack.back())
    splash_stack.pop_back();
  if (splash_stack.empty()) {
    const SplashSolo* original = splashSolo.Get();
    if (!original) return nullptr;
    SplashSolo* made = world().Instantiate(*original, &transform());
    if (!made) return nullptr;
    made->gameObject().SetName("choice_" + std::to_string(transform().childCount()));
    made->transform().SetLocalScale(engine::math::kOne);
    // Pushing the new copy hides it and lets the pop below serve both cases.
    Stack_Push(*made);
  }
  SplashSolo* solo = splash_stack.back().Get();
  splash_stack.pop_back();
  return solo;
}

void SplashManager::Start() {
  if (engine::GameObject* d = dummyStart.Get()) d->SetActive(false);
  if (engine::GameObject* d = dummyEnd.Get()) d->SetActive(false);
}

BH_REFLECT(SplashManager) {
  return engine::TypeBuilder<SplashManager>("SplashManager")
      .Required<&SplashManager::splashSolo>("splashSolo")
      .Field<&SplashManager::dummyStart>("dummyStart")
      .Field<&SplashManager::dummyEnd>("dummyEnd")
      .Build();
}
