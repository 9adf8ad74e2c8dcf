// Costs of content loading: building a 1,000-object scene from its file, and copying a
// 50-object template.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/assets/asset_store.h"
#include "engine/core/type_info.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/scene/scene_manager.h"

namespace {

namespace fs = std::filesystem;

// Component carried by the generated objects. Its fields mix numbers, a string, a vector and
// references to a component and to a GameObject, so loading and copying have links between objects
// to deal with as well as plain values.
class BenchPart : public engine::Component {
  BH_OBJECT(BenchPart, engine::Component)
  float mass = 1;
  int slot = 0;
  std::string label;
  engine::Vector3 offset{0, 0, 0};
  // Null on a group's root and on its last child; the other children point at the sibling after
  // them.
  engine::Ref<BenchPart> next;
  engine::Ref<engine::GameObject> owner;
};
BH_REFLECT(BenchPart) {
  return engine::TypeBuilder<BenchPart>("BenchPart")
      .Field<&BenchPart::mass>("mass")
      .Field<&BenchPart::slot>("slot")
      .Field<&BenchPart::label>("label")
      .Field<&BenchPart::offset>("offset")
      .Field<&BenchPart::next>("next")
      .Field<&BenchPart::owner>("owner")
      .Build();
}

/// `groups` top-level objects of `perGroup` objects each (one parent, the rest its children),
/// each with a BenchPart referring to the next sibling and to the group's root.
std::string TreeEntries(int groups, int perGroup, const std::string& prefix) {
  // Entries are joined by commas without enclosing brackets, so the caller supplies the array, or
  // uses a single group directly as one object.
  std::string out;
  for (int g = 0; g < groups; ++g) {
    const std::string root = prefix + std::to_string(g);
    // `next` is pasted in unquoted, so it must already be valid JSON: `null` or a complete
    // `{"ref": ...}` object.
    auto part = [&](int i, const std::string& next) {
      return R"({"type": "BenchPart", "fields": {"mass": 2.5, "slot": )" + std::to_string(i) +
             R"(, "label": "part", "offset": [1, 2, 3], "next": )" + next +
             R"(, "owner": {"ref": ")" + root + R"("}}})";
    };
    out += (g ? "," : "") + std::string(R"({"name": ")") + root +
           R"(", "position": [1, 0, 2], "components": [)" + part(0, "null") + R"(], "children": [)";
    for (int i = 1; i < perGroup; ++i) {
      // With root g0 and perGroup 50, c1 gets a ref to "g0/c2", which comes later in the file, and
      // c49 gets null.
      const std::string next = i + 1 < perGroup
                                   ? R"({"ref": ")" + root + "/c" + std::to_string(i + 1) + R"("})"
                                   : "null";
      out += (i > 1 ? "," : "") + std::string(R"({"name": "c)") + std::to_string(i) +
             R"(", "rotation": {"euler": [0, 45, 0]}, "components": [)" + part(i, next) + "]}";
    }
    out += "]}";
  }
  return out;
}

// Owns the generated files on disk: the constructor writes them and the destructor deletes the
// whole directory.
class Content {
 public:
  Content() {
    engine::log::SetConsoleEnabled(false);
    root_ = fs::temp_directory_path() / "bh-bench-scene";
    fs::create_directories(root_ / "scenes");
    fs::create_directories(root_ / "templates");
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // benchmark opens it. 20 groups of 50 give the 1,000 objects.
    std::ofstream(root_ / "scenes" / "thousand.json")
        << R"({"objects": [)" << TreeEntries(20, 50, "g") << "]}";
    std::ofstream(root_ / "templates" / "fifty.json")
        << R"({"template": )" << TreeEntries(1, 50, "t") << "}";
  }
  ~Content() { fs::remove_all(root_); }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// The files are written on the first call, shared by the benchmarks here, and removed when statics
// are destroyed at exit.
const Content& Files() {
  static Content content;
  return content;
}

void BM_LoadThousandObjectScene(benchmark::State& state) {
  const fs::path& root = Files().root();
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh World per iteration keeps loaded objects from piling up; creating it and setting its
    // asset root stay untimed.
    auto world = std::make_unique<engine::World>();
    engine::AssetStore::Of(*world).SetRoot(root);
    auto& scenes = engine::SceneManager::Of(*world);
    state.ResumeTiming();
    if (!scenes.LoadNow("thousand")) state.SkipWithError("load failed");
    state.PauseTiming();
    // Tears the scene down while the clock is paused, so only the load is measured.
    world.reset();
    state.ResumeTiming();
  }
  // 1000 must match the 20 × 50 passed to TreeEntries, or the items rate is off.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LoadThousandObjectScene)->Unit(benchmark::kMillisecond);

// The JSON parse alone, to show its share of the load.
void BM_ParseThousandObjectSceneFile(benchmark::State& state) {
  std::ifstream in(Files().root() / "scenes" / "thousand.json");
  // The extra parentheses around the first argument stop this from being parsed as a function
  // declaration. Reading happens before the loop, so file access is not timed.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state)
    benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseThousandObjectSceneFile)->Unit(benchmark::kMillisecond);

void BM_InstantiateFiftyObjectTemplate(benchmark::State& state) {
  auto world = std::make_unique<engine::World>();
  engine::AssetStore::Of(*world).SetRoot(Files().root());
  // Loaded once, after the root is set, so the loop times copying and not reading the file.
  engine::GameObject* original = engine::Assets::LoadTemplate("templates/fifty");
  if (!original) {
    state.SkipWithError("template failed");
    return;
  }
  for (auto _ : state) {
    engine::GameObject* copy = world->Instantiate(*original);
    state.PauseTiming();
    // Removing each copy untimed keeps the world the same size for every iteration.
    world->DestroyImmediate(copy);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_InstantiateFiftyObjectTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
