/*
 * Builds and updates one cell of the order panel. Create clones the element it is called on and
 * hands the clone to Refresh, which compares the part's count with currentNum to choose the
 * effects, then stores it for the next call.
 */
#include "game/orders/order_pack.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

BH_REFLECT(OrderPack) {
  return engine::TypeBuilder<OrderPack>("OrderPack")
      .Field<&OrderPack::resourceImage>("resourceImage")
      .Field<&OrderPack::resourceAmount>("resourceAmount")
      .Field<&OrderPack::resourceItemsList>("resourceItemsList")
      .Field<&OrderPack::anim>("anim")
      .Field<&OrderPack::particleCollect>("particleCollect")
      .Operation("Deactivation", &OrderPack::Deactivation)
      .Build();
}

OrderPack* OrderPack::Create(engine::Transform* parent, const OrderInfoPart& part) const {
  OrderPack* copy = world().Instantiate(*this, parent);
  if (copy == nullptr) return nullptr;
  copy->gameObject().SetActive(true);
  const ResourceItemsList* catalogue = copy->resourceItemsList.Get();
  const ResourceItem* item = catalogue ? catalogue->GetItemTemplate(part.resourceType) : nullptr;
  // With no catalogue, no matching item or no image, the copy keeps the template's sprite and
  // still gets its count below.
  if (engine::Image* image = copy->resourceImage.Get(); image && item)
    image->sprite = item->resourceIcon;
  copy->Refresh(part);
  return copy;
}

void OrderPack::Refresh(const OrderInfoPart& part) {
  const int32_t count = part.currentResourceCount;
  if (count <= 0) {
    if (engine::Animation* player = anim.Get()) player->Play("OrderPack_finished");
  } else if (engine::Text* text = resourceAmount.Get()) {
    text->text = std::to_string(count);
  }
  if (currentNum != count)
    if (engine::ParticleSystem* particle = particleCollect.Get()) particle->Play();
  // Stored last, because the test above needs the previous count: 7 then 6 plays the particle, a
  // second call with 6 does not.
  currentNum = count;
}

void OrderPack::Deactivation() {
  gameObject().SetActive(false);
}
