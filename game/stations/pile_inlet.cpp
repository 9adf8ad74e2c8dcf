#include "game/stations/pile_inlet.h"

#include "game/items/resource_item.h"
#include "game/lib/stacking/stackable.h"
#include "game/stacking/stack_place.h"

namespace stations {

void PileInlet::Deliver(StackPlace& pile, ResourceItem& item) {
  if (!waiting_.empty()) Flush(pile);  // earlier items go first
  if (!waiting_.empty() || !pile.HasCapacity()) {
    waiting_.push_back(&item);
    return;
  }
  pile.AddToStack(&item);
  item.SetInitialState(item.resourceStat_Collect);
}

void PileInlet::Flush(StackPlace& pile) {
  size_t joined = 0;
  while (joined < waiting_.size() && pile.HasCapacity()) {
    ResourceItem* item = waiting_[joined++].Get();
    if (!item) continue;
    if (auto* marker = item->GetComponent<Korvale::Stacking::Stackable>())
      marker->SetTargetStackTransform(nullptr);  // the pile names the slot
    if (!pile.AddToStack(item)) continue;
    // The item may or may not have had its first frame: either way it ends up flying.
    item->SetInitialState(item->resourceStat_Collect);
    item->ChangeState(item->resourceStat_Collect);
  }
  while (joined < waiting_.size() && !waiting_[joined])
    ++joined;
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(joined));
}

}  // namespace stations
