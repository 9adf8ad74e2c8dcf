#pragma once
// CashUIManager: shows the persisted Cash value in a text and follows every change of it.
// Needs a GameResourceManager in the scene (created before this component's first frame).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

namespace engine {
class Text;
}

class CashUIManager : public engine::Component {
  BH_OBJECT(CashUIManager, engine::Component)
  engine::Ref<engine::Text> amountTxt;
  void Start() override;

 private:
  void Show(int value);
};
