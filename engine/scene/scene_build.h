#pragma once
// One scene file on its way in: read, built (at once or in slices) into a staging scene whose
// top-level objects stay inactive, then activated in place of the current scenes, or
// discarded. SceneManager drives it; the validator builds and discards.
//
// Scene file: {"scene": "Name", "objects": [ ...object entries (see tree_builder.h)... ]}
// "scene" may be left out; when given it must be the name the file is opened by.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/load_result.h"
#include "engine/core/world.h"
#include "engine/scene/tree_builder.h"

namespace engine {

class SceneBuild {
 public:
  /// `name` is the scene's name, `path` its content path ("scenes/<name>" for SceneManager).
  SceneBuild(World& world, std::string name, std::string path);
  ~SceneBuild();  // leaves built objects alone; call Discard() or Activate()
  SceneBuild(const SceneBuild&) = delete;
  SceneBuild& operator=(const SceneBuild&) = delete;

  /// Reads and checks the file and makes the staging scene. False with a message in `error`.
  bool Begin(std::string& error);
  /// Builds up to `budget` work units (each object counts twice: made, then its fields read).
  bool Step(size_t budget, std::string& error);
  bool built() const { return builder_ && builder_->finished(); }
  /// Share of the building done, 0 to 1.
  float fraction() const;

  /// Unloads every loaded scene except the kept scene, this one and `otherStaging` (with their
  /// destruction calls), makes this scene active, moves "keep" objects to the kept scene, and
  /// activates the top-level objects: Awake and OnEnable run with every object in place.
  void Activate(const std::vector<SceneId>& otherStaging);
  /// Destroys whatever was built and removes the staging scene.
  void Discard();

  SceneId scene() const { return scene_; }
  const std::string& name() const { return name_; }

 private:
  World& world_;
  std::string name_;
  std::string path_;
  nlohmann::json doc_;
  std::unique_ptr<TreeBuilder> builder_;
  SceneId scene_ = kKeptScene;
  bool staged_ = false;
};

}  // namespace engine
