/*
 * Swaps the furnishing in a slot by destroying the slot's first child and instantiating the given
 * template under it; a null template stops after the destroy, which leaves the slot empty.
 */
#include "game/decor/decor_holder_point.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/decor/decor_pack.h"

BH_REFLECT(DecorHolderPoint) {
  return engine::TypeBuilder<DecorHolderPoint>("DecorHolderPoint")
      .Field<&DecorHolderPoint::decorPack>("decorPack")
      .Field<&DecorHolderPoint::currentDecorPack>("currentDecorPack")
      .Operation("TestSetDecor", &DecorHolderPoint::TestSetDecor)
      .Build();
}

DecorPack* DecorHolderPoint::DecorPackTarget() const {
  return decorPack.Get();
}

void DecorHolderPoint::SetDecorPack(DecorPack* pack) {
  if (gameObject().ChildCount() > 0) world().DestroyImmediate(gameObject().Child(0));
  if (!pack) return;
  currentDecorPack = pack;
  engine::GameObject* copy = world().Instantiate(pack->gameObject(), &transform());
  // The identity local rotation drops the template's own turn, so the copy faces as the slot does.
  if (copy) copy->transform().SetLocalRotation(engine::math::kIdentity);
  gameObject().SetName("DecorHolderPoint_" + pack->itemName);
}

void DecorHolderPoint::TestSetDecor() {
  SetDecorPack(decorPack.Get());
}
