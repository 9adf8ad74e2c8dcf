#pragma once
// Scenes for navigation tests: boxes as ground and obstacles, a surface that builds when it is
// activated, agents standing on the ground.
#include <gtest/gtest.h>

#include <string>

#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/physics/collider.h"
#include "tests/support/world_fixture.h"

namespace nav_test {

class NavTest : public testkit::WorldTest {
 protected:
  /// A static box collider of `size` centred at `centre`.
  engine::GameObject* Box(const std::string& name, const engine::Vector3& centre,
                          const engine::Vector3& size, const engine::Vector3& euler = {0, 0, 0},
                          int layer = 0) {
    engine::GameObject* go = Make(name);
    go->transform().SetPosition(centre);
    go->transform().SetEulerAngles(euler);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetLayer(layer);
    return go;
  }
  /// Level ground of `half` × 2 units square, top at y 0.
  void Ground(float half = 15) { Box("Ground", {0, -0.5f, 0}, {2 * half, 1, 2 * half}); }
  /// A surface over layer 0, built now.
  engine::NavMeshSurface* Surface(const std::string& name = "Nav") {
    engine::GameObject* go = MakeInactive(name);
    auto* s = go->AddComponent<engine::NavMeshSurface>();
    s->layerMask = engine::LayerMask::Layer(0);
    go->SetActive(true);
    return s;
  }
  engine::NavMeshAgent* Agent(const engine::Vector3& at, const std::string& name = "Walker") {
    engine::GameObject* go = Make(name);
    go->transform().SetPosition(at);
    auto* a = go->AddComponent<engine::NavMeshAgent>();
    a->speed = 4;
    return a;
  }
  /// Steps until the agent has no path or `seconds` pass; returns the seconds taken.
  float WalkOut(engine::NavMeshAgent* agent, float seconds, float dt = 1.0f / 60) {
    float t = 0;
    while (t < seconds && (agent->hasPath() || t == 0)) {
      Step(dt);
      t += dt;
    }
    return t;
  }
};

}  // namespace nav_test
