#pragma once
// SplashManager: a last-in first-out pool of one-shot arc effects (SplashSolo). Copies of the
// `splashSolo` template are made on demand as children of the manager's object, hidden while
// pooled, and pushed back by themselves when their flight is over.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_info.h"

class SplashSolo;

class SplashManager : public engine::Component {
  BH_OBJECT(SplashManager, engine::Component)

  /// Template of the pooled effect.
  engine::Ref<SplashSolo> splashSolo;
  /// The pool, most recently pushed last; empty at creation.
  std::vector<engine::Ref<SplashSolo>> splash_stack;
  /// Hidden before the first frame.
  engine::Ref<engine::GameObject> dummyStart;
  engine::Ref<engine::GameObject> dummyEnd;

  /// Takes an effect from the pool and launches it from `point_start` to `point_end` (both
  /// read every frame of the flight). Returns it; null (and an error log) without a template.
  SplashSolo* CreatSplash(engine::Transform& point_start, engine::Transform& point_end);
  /// Hides the effect's object and returns it to the pool.
  void Stack_Push(SplashSolo& targetObject);

  void Start() override;

 private:
  /// The most recently pushed live effect; a new hidden copy of the template when none is left.
  SplashSolo* Stack_Pop();
};
