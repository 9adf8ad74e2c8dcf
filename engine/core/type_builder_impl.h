#pragma once
// TypeBuilder<T>::Build, kept apart so that type_info.h reads as the interface.
#include "engine/core/component.h"

namespace engine {

template <class T>
TypeInfo TypeBuilder<T>::Build() {
  if constexpr (std::is_base_of_v<Component, T>) {
    using Hook = void (Component::*)();
    info_.hasUpdate = !std::is_same_v<decltype(&T::Update), Hook>;
    info_.hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), Hook>;
    info_.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), Hook>;
  }
  return std::move(info_);
}

}  // namespace engine
