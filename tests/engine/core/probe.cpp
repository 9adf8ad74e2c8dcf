/*
 * Registers both probe types for reflection, naming Probe's tag and Ping and giving EarlyProbe
 * order -100.
 */
#include "tests/engine/core/probe.h"

namespace testkit {
BH_REFLECT(Probe) {
  return engine::TypeBuilder<Probe>("Probe")
      .Field<&Probe::tag>("tag")
      .Operation("Ping", &Probe::Ping)
      .Build();
}
BH_REFLECT(EarlyProbe) {
  return engine::TypeBuilder<EarlyProbe>("EarlyProbe").Order(-100).Build();
}
}  // namespace testkit
