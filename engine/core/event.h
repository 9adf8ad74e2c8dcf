#pragma once
// Notifications. Event<Args...> is multicast: handlers run synchronously in registration order;
// the same handler added twice runs twice; Remove takes one registration away; handlers whose
// owner object was destroyed are skipped and dropped. Slot<Args...> holds one replaceable
// handler. Handlers added during a raise run from the next raise on; handlers removed during a
// raise are skipped for the rest of it.
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

namespace detail {
uint64_t NextDelegateKey();
}

template <class... Args>
class Delegate {
 public:
  Delegate() = default;

  /// A free callable. Copies compare equal; separately made delegates never do.
  template <class F>
  requires std::is_invocable_v<F&, Args...> &&
      (!std::is_same_v<std::decay_t<F>, Delegate>)Delegate(F&& f)
      : fn_(std::forward<F>(f)) {
    key_[0] = detail::NextDelegateKey();
  }

  /// A member function of an object: any member (of C or a base, const or not, any result)
  /// callable with the event's arguments. Equal to every other binding of the same pair, so
  /// Remove(Bind(this, &C::M)) undoes Add(Bind(this, &C::M)). Skipped once the owner is gone.
  template <class C, class M>
  requires std::is_member_function_pointer_v<M> && std::is_invocable_v<M, C*, Args...>
  static Delegate Bind(C* owner, M method) {
    Delegate d;
    // The method goes by its number in a table of the class's bound methods of this type, so
    // the call fits std::function's inline buffer: binding and copying allocate nothing once
    // warm.
    static std::vector<M> methods;
    size_t slot = 0;
    while (slot < methods.size() && methods[slot] != method)
      ++slot;
    if (slot == methods.size()) methods.push_back(method);
    const auto number = static_cast<uint32_t>(slot);
    d.fn_ = [owner, number](Args... a) {
      std::invoke(methods[number], owner, std::forward<Args>(a)...);
    };
    d.owner_ = static_cast<const Object*>(owner)->Id();
    d.key_[0] = (static_cast<uint64_t>(d.owner_.index) << 32) | d.owner_.generation;
    static_assert(sizeof(method) <= 2 * sizeof(uint64_t));
    std::memcpy(&d.key_[1], &method, sizeof(method));
    d.key_[0] |= 1ull << 63;
    return d;
  }

  /// A callable that belongs to `owner`: skipped and dropped once the owner is destroyed.
  template <class F>
  static Delegate Owned(const Object* owner, F&& f) {
    Delegate d(std::forward<F>(f));
    d.owner_ = owner->Id();
    return d;
  }

  explicit operator bool() const { return static_cast<bool>(fn_); }
  /// False once the owner (if any) was destroyed.
  bool Alive() const { return fn_ && (!owner_ || registry::Lookup(owner_) != nullptr); }
  void operator()(Args... args) const {
    if (Alive()) fn_(std::forward<Args>(args)...);
  }
  bool operator==(const Delegate& o) const {
    return key_[0] == o.key_[0] && key_[1] == o.key_[1] && key_[2] == o.key_[2];
  }

 private:
  template <class...>
  friend class Event;
  std::function<void(Args...)> fn_;
  ObjectId owner_;
  uint64_t key_[3] = {0, 0, 0};
};

template <class... Args>
class Event {
 public:
  using Handler = Delegate<Args...>;

  Event() = default;
  // Copies of a component carry no listeners.
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }

  void Add(Handler h) {
    if (!h) return;
    (depth_ > 0 ? pending_ : entries_).push_back({std::move(h), false});
  }
  /// Any callable taking the event's arguments (lambda, function, functor); its result, if
  /// any, is dropped. Remove needs the Delegate made from it, so keep that when you will remove.
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, Handler>) &&
      std::is_invocable_v<std::decay_t<F>&, Args...> void Add(F&& f) {
    Add(Handler(std::forward<F>(f)));
  }
  /// A member function of `owner` (see Delegate::Bind).
  template <class C, class M>
  requires std::is_member_function_pointer_v<M>
  void Add(C* owner, M method) { Add(Handler::Bind(owner, method)); }
  /// A callable that belongs to `owner`: skipped and dropped once the owner is destroyed.
  template <class F>
  requires(!std::is_member_function_pointer_v<std::decay_t<F>>) &&
      std::is_invocable_v<std::decay_t<F>&, Args...> void Add(const Object* owner, F&& f) {
    Add(Handler::Owned(owner, std::forward<F>(f)));
  }

  /// Removes the most recent registration equal to `h`, if any.
  void Remove(const Handler& h) {
    for (auto* list : {&pending_, &entries_}) {
      for (auto it = list->rbegin(); it != list->rend(); ++it) {
        if (!it->removed && it->handler == h) {
          it->removed = true;
          dirty_ = true;
          Compact();
          return;
        }
      }
    }
  }
  template <class C, class M>
  requires std::is_member_function_pointer_v<M>
  void Remove(C* owner, M method) { Remove(Handler::Bind(owner, method)); }

  Event& operator+=(Handler h) {
    Add(std::move(h));
    return *this;
  }
  Event& operator-=(const Handler& h) {
    Remove(h);
    return *this;
  }

  void Invoke(Args... args) {
    ++depth_;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
      Entry& e = entries_[i];
      if (e.removed) continue;
      if (!e.handler.Alive()) {
        e.removed = true;
        dirty_ = true;
        continue;
      }
      e.handler.fn_(args...);
    }
    --depth_;
    Compact();
  }
  void operator()(Args... args) { Invoke(std::forward<Args>(args)...); }

  /// True when at least one live handler is registered.
  bool HasListeners() const {
    for (const Entry& e : entries_)
      if (!e.removed && e.handler.Alive()) return true;
    for (const Entry& e : pending_)
      if (!e.removed && e.handler.Alive()) return true;
    return false;
  }
  int Count() const {
    int n = 0;
    for (const Entry& e : entries_)
      n += (!e.removed && e.handler.Alive()) ? 1 : 0;
    for (const Entry& e : pending_)
      n += (!e.removed && e.handler.Alive()) ? 1 : 0;
    return n;
  }
  /// Room for `n` handlers, so that the first `n` adds (outside a raise) allocate nothing.
  /// Clear and Remove keep the room: an event refilled after a reset reuses it.
  void Reserve(size_t n) { entries_.reserve(n); }
  /// Handlers that fit before an add outside a raise allocates.
  size_t Capacity() const { return entries_.capacity(); }
  void Clear() {
    for (Entry& e : entries_)
      e.removed = true;
    pending_.clear();
    dirty_ = true;
    Compact();
  }

 private:
  struct Entry {
    Handler handler;
    bool removed;
  };

  void Compact() {
    if (depth_ > 0) return;
    if (dirty_) {
      std::erase_if(entries_, [](const Entry& e) { return e.removed; });
      std::erase_if(pending_, [](const Entry& e) { return e.removed; });
      dirty_ = false;
    }
    if (!pending_.empty()) {
      for (Entry& e : pending_)
        entries_.push_back(std::move(e));
      pending_.clear();
    }
  }

  std::vector<Entry> entries_;
  std::vector<Entry> pending_;
  int depth_ = 0;
  bool dirty_ = false;
};

/// A single replaceable handler.
template <class... Args>
class Slot {
 public:
  using Handler = Delegate<Args...>;
  Slot() = default;
  Slot(const Slot&) {}
  Slot& operator=(const Slot&) { return *this; }

  void Set(Handler h) { handler_ = std::move(h); }
  void Clear() { handler_ = Handler(); }
  bool IsSet() const { return handler_.Alive(); }
  /// Calls the handler when one is set and alive.
  void Invoke(Args... args) const {
    if (handler_.Alive()) {
      Handler copy = handler_;  // the handler may replace itself
      copy(std::forward<Args>(args)...);
    }
  }

 private:
  Handler handler_;
};

}  // namespace engine
