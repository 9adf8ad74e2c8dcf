/*
 * Writes the current cash into the text once at start, then lets the same Show handle each
 * reported change; without a text, Show does nothing.
 */
#include "game/hud/cash_ui_manager.h"

#include <string>

#include "engine/ui/ui_components.h"
#include "game/shell/cash.h"

void CashUIManager::Start() {
  Show(Cash::Value());
  Cash::Register(engine::Delegate<int>::Bind(this, &CashUIManager::Show));
}

void CashUIManager::Show(int value) {
  if (amountTxt) amountTxt->text = std::to_string(value);
}

BH_REFLECT(CashUIManager) {
  return engine::TypeBuilder<CashUIManager>("CashUIManager")
      .Field<&CashUIManager::amountTxt>("amountTxt")
      .Build();
}
