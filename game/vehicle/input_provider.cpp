/*
 * Finds or makes the manager behind OnDrag and OnTouch. Each Add or Remove on them passes through
 * this lookup, so even the first subscription can create the manager, and a null result makes the
 * call do nothing.
 */
#include "game/vehicle/input_provider.h"

#include "engine/core/world.h"
#include "engine/log/log.h"

BH_REFLECT(InputProvider) {
  return engine::TypeBuilder<InputProvider>("InputProvider")
      .Field<&InputProvider::_template>("_template")
      .Build();
}

InputProvider::Manager* InputProvider::InputManager() {
  if (Manager* cached = _cachedInputManager.Get()) return cached;
  engine::World* world = engine::World::CurrentOrNull();
  if (!world) return nullptr;
  if (Manager* found = world->FindObjectOfType<Manager>()) {
    _cachedInputManager = found;
    return found;
  }
  const Manager* original = _template.Get();
  if (!original) {
    // Every failed subscription comes through here, so the flag limits the error to one line per
    // provider.
    if (!templateErrorLogged_) {
      engine::log::Error(
          "input: InputProvider '{0}': _template is not set and no InputManager is loaded; "
          "subscriptions are dropped",
          Name());
      templateErrorLogged_ = true;
    }
    return nullptr;
  }
  Manager* made = world->Instantiate(*original);
  if (!made) return nullptr;
  world->DontDestroyOnLoad(made->gameObject());
  _cachedInputManager = made;
  return made;
}
