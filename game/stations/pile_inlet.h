#pragma once
// PileInlet: the way a station's newly made items (a factory's products, the market's cash)
// enter the station's own pile. An item made while the pile has room is added at once and flies
// into its slot in its first frame. An item made while the pile is full is not lost: it waits
// where it was made, and waiting items join the pile, oldest first, as soon as it frees a cell
// (the owner calls Flush from the pile's take notification).
//
//   inlet.Deliver(*stackPlace_output, *item);          // right after creating the item
//   stackPlace_output->OnGetResourceEvent.Add(...Flush) // once, at creation
//
// Waiting items keep their place and are not in any pile; a waiting item destroyed by someone
// else is skipped. Nothing is allocated while no item waits.
#include <cstddef>
#include <vector>

#include "engine/core/object.h"

class ResourceItem;
class StackPlace;

namespace stations {

class PileInlet {
 public:
  /// Adds the freshly made `item` to `pile` with its collect state as the initial state, or
  /// keeps it waiting when the pile is full.
  void Deliver(StackPlace& pile, ResourceItem& item);
  /// Lets waiting items join `pile` while it has room; each flies from where it waited.
  void Flush(StackPlace& pile);
  /// Items still waiting (destroyed ones included until the next Flush).
  size_t WaitingCount() const { return waiting_.size(); }

 private:
  std::vector<engine::Ref<ResourceItem>> waiting_;
};

}  // namespace stations
