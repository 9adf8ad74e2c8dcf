#pragma once
// InterfaceRef<I>: a weak handle to a component that implements the interface I, for the
// library's kits whose two sides meet through interfaces (catching, splash). I must declare
// `engine::Component& Self()`. The handle tests false once that component is destroyed.
//
//   InterfaceRef<ICatcher> main(catcher);
//   if (ICatcher* c = main.Get()) c->CatchingCompleted(*this);
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Korvale::Extensions {

template <class I>
class InterfaceRef {
 public:
  InterfaceRef() = default;
  InterfaceRef(I* target) : ref_(target ? &target->Self() : nullptr) {}
  InterfaceRef(I& target) : ref_(&target.Self()) {}

  I* Get() const { return dynamic_cast<I*>(ref_.Get()); }
  I* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const InterfaceRef& o) const { return ref_ == o.ref_; }
  void Reset() { ref_.Reset(); }

 private:
  engine::Ref<engine::Component> ref_;
};

}  // namespace Korvale::Extensions
