/*
 * Copies the inventory's cash count into Cash once at Start and then on each change event; the
 * copy goes one way, and nothing here writes back to the inventory.
 */
#include "game/vehicle/cash_mirror.h"

#include "game/shell/cash.h"
#include "game/stacking/resource_inventory.h"

namespace {
constexpr const char* kCashName = "cash";
}

void CashMirror::Start() {
  ResourceInventory* held = inventory.Get();
  if (!held) return;
  held->ItemValueChangedEvent.Add(this, &CashMirror::OnChanged);
  const int32_t count = held->GetItemAmount(kCashName);
  // The inventory's count wins over the stored value; equal values skip the write.
  if (Cash::Value() != count) Cash::SetValue(count);
}

void CashMirror::OnChanged(const std::string& name, int32_t oldValue, int32_t newValue,
                           engine::Transform* /*origin*/) {
  if (name == kCashName && newValue != oldValue) Cash::SetValue(newValue);
}

BH_REFLECT(CashMirror) {
  return engine::TypeBuilder<CashMirror>("CashMirror")
      .Required<&CashMirror::inventory>("inventory")
      .Build();
}
