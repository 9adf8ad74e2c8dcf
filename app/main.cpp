#include <cstdio>

#include "engine/log/log.h"

int main() {
  engine::log::Info("brickhaul: starting");
  return 0;
}
