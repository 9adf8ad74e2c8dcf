#pragma once
// Scenes for physics tests: a ground box, bodies and triggers built in code, and a recorder
// component that notes every trigger report its object gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/type_info.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/world_fixture.h"

namespace physics_test {

/// Notes "<own object> enter|exit <other collider's object>" for each report, in order.
class Recorder : public engine::Component {
  BH_OBJECT(Recorder, engine::Component)
  std::vector<std::string>* journal = nullptr;
  /// Position of the own object when the last enter / exit arrived.
  engine::Vector3 positionAtEnter{0, 0, 0};
  engine::Vector3 positionAtExit{0, 0, 0};
  void OnTriggerEnter(engine::Collider& other) override {
    positionAtEnter = transform().position();
    Note("enter", other);
  }
  void OnTriggerExit(engine::Collider& other) override {
    positionAtExit = transform().position();
    Note("exit", other);
  }
  void Note(const char* what, engine::Collider& other) {
    if (journal)
      journal->push_back(gameObject().Name() + " " + what + " " + other.gameObject().Name());
  }
};

/// Switches `victim` off when its object hears of an enter.
class Switcher : public engine::Component {
  BH_OBJECT(Switcher, engine::Component)
  engine::Collider* victim = nullptr;
  void OnTriggerEnter(engine::Collider&) override {
    if (victim) victim->SetEnabled(false);
  }
};

class PhysicsTest : public testkit::WorldTest {
 protected:
  engine::PhysicsSystem& physics() { return engine::PhysicsSystem::Of(world()); }

  /// A static box whose top face is at y = top, 40 × 40 wide.
  engine::BoxCollider* Ground(float top = 0, int layer = 0) {
    engine::GameObject* go = Make("ground");
    go->transform().SetPosition({0, top - 0.5f, 0});
    return AddBox(go, {40, 1, 40}, false, layer);
  }

  engine::BoxCollider* AddBox(engine::GameObject* go, const engine::Vector3& size, bool trigger,
                              int layer = 0) {
    go->SetActive(false);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    box->SetLayer(layer);
    go->SetActive(true);
    return box;
  }

  /// A dynamic body with a box collider (built inactive, so the fields are set before OnEnable).
  engine::Rigidbody* BodyBox(const std::string& name, const engine::Vector3& position,
                             const engine::Vector3& size = {1, 1, 1}, int layer = 0) {
    engine::GameObject* go = MakeInactive(name);
    go->transform().SetPosition(position);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetLayer(layer);
    auto* body = go->AddComponent<engine::Rigidbody>();
    go->SetActive(true);
    return body;
  }

  engine::Rigidbody* BodySphere(const std::string& name, const engine::Vector3& position,
                                float radius = 0.25f, int layer = 0) {
    engine::GameObject* go = MakeInactive(name);
    go->transform().SetPosition(position);
    auto* sphere = go->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(radius);
    sphere->SetLayer(layer);
    auto* body = go->AddComponent<engine::Rigidbody>();
    go->SetActive(true);
    return body;
  }

  /// A static trigger box with a recorder.
  engine::BoxCollider* Zone(const std::string& name, const engine::Vector3& position,
                            const engine::Vector3& size, int layer = 0) {
    engine::GameObject* go = Make(name);
    go->transform().SetPosition(position);
    Record(go);
    return AddBox(go, size, true, layer);
  }

  Recorder* Record(engine::GameObject* go) {
    auto* r = go->AddComponent<Recorder>();
    r->journal = &journal;
    return r;
  }

  std::vector<std::string> journal;
};

}  // namespace physics_test
