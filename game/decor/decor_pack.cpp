/*
 * Shows one of several models carried by a template, picked by itemIndex from a container two
 * levels below the object.
 */
#include "game/decor/decor_pack.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"

BH_REFLECT(DecorPack) {
  return engine::TypeBuilder<DecorPack>("DecorPack")
      .Field<&DecorPack::itemName>("itemName")
      .Field<&DecorPack::itemIndex>("itemIndex")
      .Field<&DecorPack::icon>("icon")
      .Operation("SetFbx", &DecorPack::SetFbx)
      .Build();
}

void DecorPack::SetFbx() {
  engine::GameObject* first = gameObject().ChildCount() > 0 ? gameObject().Child(0) : nullptr;
  engine::GameObject* models = first && first->ChildCount() > 0 ? first->Child(0) : nullptr;
  if (!models) {
    engine::log::Error("decor: DecorPack '{0}': SetFbx needs a child with a child of models",
                       Name());
    return;
  }
  // With itemIndex 1 and three models only the second stays active; an index outside the range
  // hides them all.
  for (int i = 0; i < models->ChildCount(); ++i)
    models->Child(i)->SetActive(i == itemIndex);
}
