#include "tests/support/world_fixture.h"
