#pragma once
// CashProduceSource: the narrow face of a cash producer that the staged building's effect
// listens to. The stations' cash producer derives from it and raises OnCashProduceEvent each
// time it makes cash; orders thus need nothing of the stations library, which sits above.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class CashProduceSource : public engine::Component {
  BH_OBJECT(CashProduceSource, engine::Component)

  /// Raised each time the producer makes a cash item.
  engine::Event<> OnCashProduceEvent;
};
