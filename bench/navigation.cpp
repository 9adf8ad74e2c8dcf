// Cost of navigation on a level-sized map: 120 × 120 units of ground with 64 obstacles (trees,
// rocks and site blocks in a grid of clearings), a raised yard with a ramp.
//   BM_BuildNavMesh     NavMesh::Build of that map with the surface's default settings
//                       (aim: under 200 ms at load)
//   BM_PathAcrossMap    one path query corner to corner: two nearest-point look-ups and the
//                       polygon and corner search (aim: under 0.1 ms)
//   BM_PathShort        a short path between neighbouring clearings
//   BM_AgentFrame       one World frame with 20 agents walking between random clearings
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/physics/collider.h"

namespace {

using engine::Vector3;

constexpr float kHalf = 60;
constexpr int kGrid = 8;  // obstacles per row
const Vector3 kReach(2, 4, 2);

struct Block {
  Vector3 centre;
  Vector3 size;
  float yaw;
};

std::vector<Block> MapBlocks() {
  std::vector<Block> blocks;
  blocks.push_back({{0, -0.5f, 0}, {2 * kHalf, 1, 2 * kHalf}, 0});
  const float spacing = 2 * kHalf / kGrid;
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j) {
      const float x = -kHalf + spacing * (i + 0.5f);
      const float z = -kHalf + spacing * (j + 0.5f);
      const float w = 1.5f + static_cast<float>((i * 7 + j * 3) % 5);
      blocks.push_back(
          {{x + 2, 1.5f, z + 1}, {w, 3, w * 0.7f}, static_cast<float>(i * 17 + j * 29)});
    }
  // The raised yard and its ramp.
  blocks.push_back({{30, 1, -30}, {16, 2, 16}, 0});
  blocks.push_back({{30, 0.75f, -17.4f}, {4, 0.5f, 9.6f}, 0});
  return blocks;
}

engine::NavMeshGeometry MapGeometry() {
  engine::NavMeshGeometry geo;
  for (const Block& b : MapBlocks()) {
    glm::mat4 m = glm::translate(glm::mat4(1), b.centre);
    m = glm::rotate(m, glm::radians(b.yaw), glm::vec3(0, 1, 0));
    geo.AddBox(glm::scale(m, b.size));
  }
  return geo;
}

std::unique_ptr<engine::NavMesh> BuildMap() {
  std::string error;
  auto mesh = engine::NavMesh::Build(MapGeometry(), engine::NavMeshSettings{}, error);
  if (!mesh) throw std::runtime_error("navigation bench: " + error);
  return mesh;
}

void BM_BuildNavMesh(benchmark::State& state) {
  const engine::NavMeshGeometry geo = MapGeometry();
  int polygons = 0;
  for (auto _ : state) {
    std::string error;
    auto mesh = engine::NavMesh::Build(geo, engine::NavMeshSettings{}, error);
    polygons = mesh ? mesh->polygonCount() : 0;
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["polygons"] = polygons;
}
BENCHMARK(BM_BuildNavMesh)->Unit(benchmark::kMillisecond);

void Path(benchmark::State& state, const Vector3& from, const Vector3& to) {
  const auto mesh = BuildMap();
  Vector3 corners[64];
  int n = 0;
  for (auto _ : state) {
    engine::NavPoint a, b;
    mesh->FindNearest(from, kReach, a);
    mesh->FindNearest(to, kReach, b);
    n = mesh->FindPath(a, b, corners, 64);
    benchmark::DoNotOptimize(corners);
  }
  state.counters["corners"] = n;
}

void BM_PathAcrossMap(benchmark::State& state) {
  Path(state, {-57, 0, -57}, {57, 0, 57});
}
BENCHMARK(BM_PathAcrossMap)->Unit(benchmark::kMicrosecond);

void BM_PathShort(benchmark::State& state) {
  Path(state, {-50, 0, -50}, {-36, 0, -40});
}
BENCHMARK(BM_PathShort)->Unit(benchmark::kMicrosecond);

void BM_AgentFrame(benchmark::State& state) {
  engine::World world;
  for (const Block& b : MapBlocks()) {
    engine::GameObject* go = world.CreateGameObject("Block");
    go->transform().SetPosition(b.centre);
    go->transform().SetEulerAngles({0, b.yaw, 0});
    go->AddComponent<engine::BoxCollider>()->SetSize(b.size);
  }
  engine::GameObject* nav = world.CreateGameObject("Nav");
  nav->SetActive(false);
  nav->AddComponent<engine::NavMeshSurface>()->layerMask = engine::LayerMask::Layer(0);
  nav->SetActive(true);
  engine::Random::InitState(7);
  std::vector<engine::NavMeshAgent*> agents;
  const float spacing = 2 * kHalf / kGrid;
  auto clearing = [&] {
    return Vector3(-kHalf + spacing * engine::Random::Range(0, kGrid), 0,
                   -kHalf + spacing * engine::Random::Range(0, kGrid));
  };
  for (int i = 0; i < 20; ++i) {
    engine::GameObject* go = world.CreateGameObject("Agent");
    go->transform().SetPosition(clearing());
    agents.push_back(go->AddComponent<engine::NavMeshAgent>());
  }
  world.Step(1.0f / 60);
  for (auto _ : state) {
    for (engine::NavMeshAgent* a : agents)
      if (!a->hasPath()) a->SetDestination(clearing());
    world.Step(1.0f / 60);
  }
}
BENCHMARK(BM_AgentFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
