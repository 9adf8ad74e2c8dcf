#include "game/shell/game_resource.h"

// The bases are abstract; their tables exist for the type chain of the concrete assets.
BH_REFLECT_NAMED(GameResource<>, GameResource) {
  return engine::TypeBuilder<GameResource<>>("GameResource").Build();
}

// A member of an implicitly instantiated template, so defined with template<> for int.
template <>
const engine::TypeInfo& GameResource<int>::StaticType() {
  static const engine::TypeInfo info = engine::TypeBuilder<GameResource<int>>("GameResource<int>")
                                           .Field<&GameResource<int>::defaultValue>("defaultValue")
                                           .Build();
  return info;
}
static const engine::TypeRegistrar bhRegistrarGameResourceInt(&GameResource<int>::StaticType);
