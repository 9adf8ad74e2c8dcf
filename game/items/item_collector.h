#pragma once
// ItemCollector: what a lying item's pickup trigger looks for on the object it touches. A pile
// implements it next to its component base; the item finds it with
// `GetComponent<ItemCollector>()` on the touching collider's object, so items need not know
// the pile's type.
class ResourceItem;

class ItemCollector {
 public:
  /// Takes `item` when there is room for it. False, with nothing changed, when full.
  virtual bool TryCollect(ResourceItem& item) = 0;

 protected:
  ~ItemCollector() = default;
};
