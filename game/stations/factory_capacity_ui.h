#pragma once
// FactoryCapacityUI: the label over one of a factory's piles. It reads "<used>/<max>" (for
// example "3/10"), "Full" when the pile holds its capacity, and hides its container while the
// pile is empty. Every change of the pile (and the first refresh at creation) replays the
// label's "UI_bounce" clip.
//
// Put this component on an object that stays active; `uiCapacityObject` is the label's own
// container (typically a world-space canvas child), shown and hidden.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

namespace engine {
class Animation;
class GameObject;
class Text;
}  // namespace engine

class ResourceItem;
class StackPlace;

class FactoryCapacityUI : public engine::Component {
  BH_OBJECT(FactoryCapacityUI, engine::Component)

  // Designer inputs, in declaration order.
  /// The pile to show.
  engine::Ref<StackPlace> stackPlace;
  /// The label's container, shown and hidden.
  engine::Ref<engine::GameObject> uiCapacityObject;
  engine::Ref<engine::Text> capacityText;
  /// Plays "UI_bounce" on every refresh.
  engine::Ref<engine::Animation> anim;

  /// Pile listener (the argument is ignored): rewrites the label and bounces it.
  void RefreshCapacityText(ResourceItem* resourceItem);

  void Awake() override;
};
