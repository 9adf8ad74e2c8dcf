/*
 * Answers static input queries by looking up the current World's InputSystem afresh on each call,
 * so nothing is cached here and a change of World shows at the next query. Pointer and key queries
 * read the state latched for the frame, while the UI test and screen values come straight from the
 * system.
 */
#include "engine/input/input.h"

namespace engine {

namespace {

const InputSystem* Current() {
  const World* world = World::CurrentOrNull();
  return world ? InputSystem::Find(*world) : nullptr;
}

const InputState& State() {
  // Static because the function returns a reference, which must stay valid after the call.
  static const InputState idle;
  const InputSystem* system = Current();
  return system ? system->state() : idle;
}

bool KeyBit(const std::bitset<kKeySlots>& bits, Key key) {
  const int i = KeyIndex(key);
  // A key without a slot has index -1, on which test() would throw.
  return i >= 0 && bits.test(i);
}

}  // namespace

bool Input::GetPointerDown() {
  return State().pointerDown;
}
bool Input::GetPointer() {
  return State().pointerHeld;
}
bool Input::GetPointerUp() {
  return State().pointerUp;
}
Vector3 Input::PointerPosition() {
  return State().pointerPosition;
}

bool Input::IsPointerOverUI() {
  return IsPointerOverUI(InputSystem::kAnyPointer);
}

bool Input::IsPointerOverUI(int touchId) {
  const InputSystem* system = Current();
  return system && system->IsPointerOverUI(touchId);
}

bool Input::GetKeyDown(Key key) {
  return KeyBit(State().keysDown, key);
}
bool Input::GetKey(Key key) {
  return KeyBit(State().keysHeld, key);
}

int Input::ScreenWidth() {
  const InputSystem* system = Current();
  return system ? system->screenWidth() : InputSystem::kDefaultScreenWidth;
}

int Input::ScreenHeight() {
  const InputSystem* system = Current();
  return system ? system->screenHeight() : InputSystem::kDefaultScreenHeight;
}

float Input::ScreenDpi() {
  const InputSystem* system = Current();
  return system ? system->screenDpi() : InputSystem::kDefaultScreenDpi;
}

}  // namespace engine
