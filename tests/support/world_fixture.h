#pragma once
// Headless world for tests: build objects in code, step frames with chosen frame times, read
// the captured log.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/random.h"

namespace testkit {

class WorldTest : public ::testing::Test {
 protected:
  WorldTest() { engine::Random::InitState(12345); }

  engine::World& world() { return *world_; }
  engine::LogCapture& log() { return log_; }

  /// An active object at the root, or under `parent`.
  engine::GameObject* Make(const std::string& name, engine::GameObject* parent = nullptr) {
    return world_->CreateGameObject(name, parent ? &parent->transform() : nullptr);
  }
  /// An inactive object: add components and set fields, then SetActive(true).
  engine::GameObject* MakeInactive(const std::string& name, engine::GameObject* parent = nullptr) {
    engine::GameObject* go = Make(name, parent);
    go->SetActive(false);
    return go;
  }
  void Step(float dt = 0.02f) { world_->Step(dt); }
  void Steps(int frames, float dt = 0.02f) { world_->Run(frames, dt); }

  engine::LogCapture log_;
  std::unique_ptr<engine::World> world_ = std::make_unique<engine::World>();
};

}  // namespace testkit
