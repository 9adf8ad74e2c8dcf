/*
 * Redraws a pile's load label whenever the pile reports an add or a take. Both events lead to one
 * handler, which reads the current count from the pile instead of tracking changes itself.
 */
#include "game/stations/factory_capacity_ui.h"

#include <fmt/format.h>

#include <iterator>

#include "engine/anim/animation.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_components.h"
#include "game/stacking/stack_place.h"
#include "game/stations/station_checks.h"

BH_REFLECT(FactoryCapacityUI) {
  return engine::TypeBuilder<FactoryCapacityUI>("FactoryCapacityUI")
      .Required<&FactoryCapacityUI::stackPlace>("stackPlace")
      .Required<&FactoryCapacityUI::uiCapacityObject>("uiCapacityObject")
      .Required<&FactoryCapacityUI::capacityText>("capacityText")
      .Required<&FactoryCapacityUI::anim>("anim")
      .Build();
}

void FactoryCapacityUI::Awake() {
  bool ok = stations::Require(*this, "stackPlace", stackPlace);
  ok = stations::Require(*this, "uiCapacityObject", uiCapacityObject) && ok;
  ok = stations::Require(*this, "capacityText", capacityText) && ok;
  ok = stations::Require(*this, "anim", anim) && ok;
  // Only the pile is indispensable for subscribing; the refresh tests the other references one by
  // one and skips those that are null.
  if (!stackPlace) return;
  stackPlace->OnAddResourceEvent.Add(this, &FactoryCapacityUI::RefreshCapacityText);
  stackPlace->OnGetResourceEvent.Add(this, &FactoryCapacityUI::RefreshCapacityText);
  // Brings the label in line with the pile before any event arrives, which hides it at once for an
  // empty pile.
  RefreshCapacityText(nullptr);
}

void FactoryCapacityUI::RefreshCapacityText(ResourceItem* /*resourceItem*/) {
  const StackPlace* pile = stackPlace.Get();
  if (!pile) return;
  const int32_t used = pile->UsedCapacity();
  engine::Text* text = capacityText.Get();
  engine::GameObject* label = uiCapacityObject.Get();
  if (used == 0) {
    if (text) text->text.clear();
    if (label) label->SetActive(false);
  } else {
    if (text) {
      // Writes into the text's own buffer: no allocation once it has held the longest label.
      text->text.clear();
      // Only an exact match reads "Full": 3 of 10 gives "3/10", and a load of 5 after the capacity
      // drops to 3 gives "5/3".
      if (used == pile->MaxCapacity())
        text->text.append("Full");
      else
        fmt::format_to(std::back_inserter(text->text), "{}/{}", used, pile->MaxCapacity());
    }
    if (label) label->SetActive(true);
  }
  if (engine::Animation* bounce = anim.Get()) {
    // Rewinding makes a bounce that is still playing start over.
    bounce->Rewind();
    bounce->Play("UI_bounce");
  }
}
