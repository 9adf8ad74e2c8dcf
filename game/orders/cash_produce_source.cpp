/*
 * Registers the cash producer's base type with reflection, without fields.
 */
#include "game/orders/cash_produce_source.h"

BH_REFLECT(CashProduceSource) {
  return engine::TypeBuilder<CashProduceSource>("CashProduceSource").Build();
}
