#include "engine/core/event.h"

namespace engine::detail {
uint64_t NextDelegateKey() {
  static uint64_t next = 0;
  return ++next;  // high bit stays clear: member bindings set it
}
}  // namespace engine::detail
