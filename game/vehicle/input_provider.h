#pragma once
// Shared data asset through which gameplay components subscribe to the touch-drag input.
// Every subscription resolves the one InputManager first: the cached one while it lives, else
// any manager in the loaded scenes, else a copy of `_template` that survives scene changes.
//
// Subscribers bound with a member function (Delegate::Bind, or Add(this, &C::M)) are skipped
// and dropped by the event once their object is destroyed, so a manager that outlives the
// scene of its subscribers never calls into destroyed components; nobody needs to unsubscribe.
#include "engine/core/asset.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/math/math.h"
#include "game/vehicle/input_manager.h"

class InputProvider : public engine::Asset {
  BH_OBJECT(InputProvider, engine::Asset)
  // The member function InputManager() hides the class name inside this class.
  using Manager = ::InputManager;

  /// An event on the provider whose Add and Remove go to the same event of the manager.
  template <class... Args>
  class ForwardedEvent {
   public:
    using Handler = engine::Delegate<Args...>;
    using Target = engine::Event<Args...> Manager::*;

    ForwardedEvent(InputProvider& provider, Target target) : provider_(provider), target_(target) {}
    ForwardedEvent(const ForwardedEvent&) = delete;
    ForwardedEvent& operator=(const ForwardedEvent&) = delete;

    void Add(Handler handler) {
      if (Manager* manager = provider_.InputManager()) (manager->*target_).Add(handler);
    }
    template <class C>
    void Add(C* owner, void (C::*method)(Args...)) {
      Add(Handler::Bind(owner, method));
    }
    void Remove(const Handler& handler) {
      if (Manager* manager = provider_.InputManager()) (manager->*target_).Remove(handler);
    }
    template <class C>
    void Remove(C* owner, void (C::*method)(Args...)) {
      Remove(Handler::Bind(owner, method));
    }
    ForwardedEvent& operator+=(Handler handler) {
      Add(std::move(handler));
      return *this;
    }
    ForwardedEvent& operator-=(const Handler& handler) {
      Remove(handler);
      return *this;
    }

   private:
    InputProvider& provider_;
    Target target_;
  };

  /// Template object from which a manager is made when none exists. Designer input.
  engine::Ref<Manager> _template;
  /// The manager found or made on first use; not saved with the asset.
  engine::Ref<Manager> _cachedInputManager;

  ForwardedEvent<const engine::Vector3&, float> OnDrag{*this, &Manager::OnDragEvent};
  ForwardedEvent<bool> OnTouch{*this, &Manager::OnTouchEvent};

 private:
  /// The cached manager, else one found in the loaded scenes, else a kept copy of the
  /// template. Null (with an error line) when there is none and no template to copy.
  Manager* InputManager();

  bool templateErrorLogged_ = false;
};
