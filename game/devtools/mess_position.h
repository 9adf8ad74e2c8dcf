#pragma once
// MessPosition: two designer actions that copy placements between objects, run by name (the
// developer overlay lists them as buttons).
//   EditAll      every element B of baseList gives its world position and rotation to the first
//                element of editList with B's name; logs "  name  <B>". A B without a namesake
//                is reported and skipped.
//   EditPartPos  every element P of partParentList moves to (x, 0, z), the mean x and z of the
//                world positions of its first three children. A P with fewer than three
//                children is reported and left where it is.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class MessPosition : public engine::Component {
  BH_OBJECT(MessPosition, engine::Component)

  std::vector<engine::Ref<engine::Transform>> baseList;
  std::vector<engine::Ref<engine::Transform>> editList;
  std::vector<engine::Ref<engine::Transform>> partParentList;

  void EditAll();
  void EditPartPos();

 private:
  engine::Transform* FindNamesake(const engine::Transform& base) const;
};
