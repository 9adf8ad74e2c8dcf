/*
 * Takes one scene file from disk to a live scene in stages. Begin validates the document and
 * creates the staging scene and its TreeBuilder; Step, callable repeatedly after a successful
 * Begin, spends a work budget on that builder. A finished build ends in Activate, an unwanted or
 * failed one in Discard. The staged_ flag records whether the scene still has to be removed by
 * Discard.
 */
#include "engine/scene/scene_build.h"

#include <algorithm>

#include "engine/assets/asset_paths.h"
#include "engine/assets/asset_store.h"
#include "engine/core/field_traits.h"

namespace engine {

SceneBuild::SceneBuild(World& world, std::string name, std::string path)
    : world_(world), name_(std::move(name)), path_(std::move(path)) {}

SceneBuild::~SceneBuild() = default;

bool SceneBuild::Begin(std::string& error) {
  if (!CheckContentPath(path_, error)) return false;
  AssetStore& store = AssetStore::Of(world_);
  if (!ReadContentFile(store.root(), path_, doc_, error)) return false;
  const std::string label = ContentFileLabel(path_);
  if (!doc_.is_object() || !doc_.contains("objects")) {
    error = label + ": not a scene file (expected {\"scene\": …, \"objects\": […]})";
    return false;
  }
  for (const auto& item : doc_.items())
    if (item.key() != "scene" && item.key() != "objects") {
      error = label + ": unknown key \"" + item.key() + "\"";
      return false;
    }
  if (doc_.contains("scene")) {
    const nlohmann::json& given = doc_["scene"];
    if (!given.is_string() || given.get<std::string>() != name_) {
      error = label + ": \"scene\" is " + fields::Describe(given) + " but the file opens as \"" +
              name_ + "\"";
      return false;
    }
  }
  if (!doc_["objects"].is_array()) {
    error = label + ": \"objects\" must be a list, got " + fields::Describe(doc_["objects"]);
    return false;
  }
  // Created only once the checks above pass, so a rejected file leaves no scene behind. If Prepare
  // fails below, staged_ is already set and Discard removes the scene.
  scene_ = world_.CreateScene(name_);
  staged_ = true;
  builder_ = std::make_unique<TreeBuilder>(world_, store, label, TreeBuilder::Mode::kScene, scene_);
  return builder_->Prepare(doc_["objects"], error);
}

bool SceneBuild::Step(size_t budget, std::string& error) {
  AssetStore::Session session(AssetStore::Of(world_));
  const size_t before = builder_->workDone();
  if (!builder_->CreateStep(budget, error)) return false;
  const size_t spent = builder_->workDone() - before;
  // Both passes share one budget: if creating spends 70 of 100, reading gets 30. The comparison
  // keeps an overspent budget at 0 instead of wrapping round to a huge unsigned value.
  if (!builder_->ReadStep(budget > spent ? budget - spent : 0, error)) return false;
  // Reached only when both passes succeed; an early return leaves the session uncommitted.
  session.Commit();
  return true;
}

float SceneBuild::fraction() const {
  if (!builder_) return 0;
  const size_t total = builder_->workTotal();
  // No work at all counts as complete, which also avoids dividing zero by zero.
  return total == 0 ? 1.0f : static_cast<float>(builder_->workDone()) / static_cast<float>(total);
}

void SceneBuild::Activate(const std::vector<SceneId>& otherStaging) {
  for (const SceneInfo& s : world_.LoadedScenes()) {
    if (s.id == kKeptScene || s.id == scene_) continue;
    if (std::find(otherStaging.begin(), otherStaging.end(), s.id) != otherStaging.end()) continue;
    world_.UnloadScene(s.id);
  }
  world_.SetActiveScene(scene_);
  // The scene is now live, so a later Discard will not unload it.
  staged_ = false;
  const std::vector<TreeBuilder::Root> roots = builder_->roots();
  // Kept objects move before any object is activated, so their Awake calls already run in the kept
  // scene.
  for (const TreeBuilder::Root& root : roots)
    if (GameObject* go = root.object.Get(); go && root.keep) world_.DontDestroyOnLoad(*go);
  World::WakeGroup group(world_);  // managers wake first, wherever the file lists them
  // Handles are resolved again here because an Awake call earlier in the loop may have destroyed a
  // later object.
  for (const TreeBuilder::Root& root : roots)
    if (GameObject* go = root.object.Get(); go && root.active) go->SetActive(true);
}

void SceneBuild::Discard() {
  if (builder_) builder_->Discard();
  if (staged_) world_.UnloadScene(scene_);
  staged_ = false;
}

}  // namespace engine
