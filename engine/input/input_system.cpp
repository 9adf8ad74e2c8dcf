/*
 * Collects fed events in `raw_` and copies them into `frame_` once per BeginFrame, then clears the
 * one-shot press and release flags while held state and position carry over. A playing script
 * feeds through the same methods just before the copy, so its events show in that same frame.
 * Screen size and UI answers bypass this latch.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace engine {

InputSystem& InputSystem::Install(World& world) {
  if (InputSystem* existing = world.GetSystem<InputSystem>()) return *existing;
  return *world.AddSystem(std::make_unique<InputSystem>());
}

InputSystem* InputSystem::Find(const World& world) {
  return world.GetSystem<InputSystem>();
}

void InputSystem::FeedPointer(bool down, float x, float y) {
  // Both flags may be set between two frames, so a quick tap is still reported.
  if (down && !raw_.held) raw_.pressed = true;
  if (!down && raw_.held) raw_.released = true;
  raw_.held = down;
  raw_.position = Vector3{x, y, 0};
}

void InputSystem::FeedKey(Key key) {
  const int i = KeyIndex(key);
  if (i < 0) return;
  raw_.keysPressed.set(i);
  raw_.keysHeld.reset(i);
}

void InputSystem::FeedKeyDown(Key key) {
  const int i = KeyIndex(key);
  if (i < 0) return;
  // Repeated downs of a held key give no new press.
  if (!raw_.keysHeld.test(i)) raw_.keysPressed.set(i);
  raw_.keysHeld.set(i);
}

void InputSystem::FeedKeyUp(Key key) {
  const int i = KeyIndex(key);
  if (i >= 0) raw_.keysHeld.reset(i);
}

void InputSystem::SetScreenSize(int width, int height) {
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
}

void InputSystem::SetScreenDpi(float dpi) {
  if (dpi > 0) screenDpi_ = dpi;
}

void InputSystem::PlayScript(InputScript script) {
  script_ = std::move(script);
  scriptFrame_ = 0;
}

bool InputSystem::IsPointerOverUI(int touchId) const {
  // A forced false also wins over the predicate.
  if (overUIOverride_) return *overUIOverride_;
  return overUI_ && overUI_(touchId);
}

void InputSystem::BeginFrame() {
  if (script_) script_->Apply(scriptFrame_++, *this);
  frame_.pointerDown = raw_.pressed;
  frame_.pointerUp = raw_.released;
  frame_.pointerHeld = raw_.held;
  frame_.pointerPosition = raw_.position;
  frame_.keysDown = raw_.keysPressed;
  frame_.keysHeld = raw_.keysHeld;
  raw_.pressed = false;
  raw_.released = false;
  raw_.keysPressed.reset();
}

}  // namespace engine
