#pragma once
// Anchor demo for the anchor test scene: before the first frame, puts a copy of the catalogue's
// templates, in turn, at every point of `placement`, and records each copy as the point's item.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class ResourceItemsList;
class ResourceStack_Placement;

class DemoAnchorFill : public engine::Component {
  BH_OBJECT(DemoAnchorFill, engine::Component)

  engine::Ref<ResourceStack_Placement> placement;
  engine::Ref<ResourceItemsList> resourceItemsList;

  void Start() override;
};
