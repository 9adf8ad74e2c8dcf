#pragma once
// Builds object trees from the entries of a scene or template file, in two passes so that
// references inside the file may point forwards:
//   1. create every object (or template copy) with its placement and components;
//   2. read every component field (references resolve against the finished tree); once all
//      are read, every required field of the built objects must be set.
// No lifecycle call runs while building: scene objects are built under inactive top-level
// objects, which the caller activates at the end; template objects are never active.
// Both passes can run in slices (CreateStep/ReadStep with a budget of entries), so a scene
// can be built over several frames.
//
// Object entry:
//   {"name": "Crate", "active": true, "position": [x, y, z], "rotation": {"euler": [x, y, z]},
//    "scale": [x, y, z], "keep": false,
//    "components": [{"type": "Crate", "enabled": true, "fields": {...}}],
//    "children": [ ...entries... ]}
// Template instance entry: {"template": "templates/crate", ...the same keys, all optional...,
//    "set": {"Lid/Hinge:Crate.capacity": 12}} ("" before ":" is the instance root).
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/assets/ref_resolver.h"
#include "engine/core/world.h"

namespace engine {

class TreeBuilder final : public RefResolver {
 public:
  enum class Mode { kScene, kTemplate };
  /// Top-level object built, with what the file asks of it on activation (scene mode).
  struct Root {
    Ref<GameObject> object;
    bool active = true;
    bool keep = false;
  };

  /// `file` names the file in messages. Scene mode builds into `scene`; template mode builds
  /// template objects at the root of the kept scene.
  TreeBuilder(World& world, AssetStore& store, std::string file, Mode mode,
              SceneId scene = kKeptScene);
  ~TreeBuilder() override;  // leaves built objects alone; Discard() removes them
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;

  /// Lists the object entries of `entries` (a JSON list) and checks their nesting.
  /// `entries` must outlive the builder. False with a message in `error`.
  bool Prepare(const nlohmann::json& entries, std::string& error);
  /// Pass 1 over up to `budget` further entries. False with a message in `error`.
  bool CreateStep(size_t budget, std::string& error);
  /// Pass 2 over up to `budget` further entries; valid once created().
  bool ReadStep(size_t budget, std::string& error);

  bool created() const { return created_ == entries_.size(); }
  bool finished() const { return read_ == entries_.size(); }
  /// Work units done and in total (two per entry).
  size_t workDone() const { return created_ + read_; }
  size_t workTotal() const { return 2 * entries_.size(); }

  /// Top-level objects in file order; the first exists once CreateStep handled one entry.
  const std::vector<Root>& roots() const { return roots_; }
  /// Destroys every object built so far (no Awake ran, so no OnDestroy runs).
  void Discard();

 private:
  struct PendingComponent {
    Ref<Component> component;
    const nlohmann::json* fields;  // may be null
  };
  struct Entry {
    const nlohmann::json* json = nullptr;
    int parent = -1;
    std::string label;  // path for messages until the object exists
    std::string path;   // "/"-separated names from the top-level object
    Ref<GameObject> object;
    std::vector<PendingComponent> components;
  };

  GameObject* FindInTree(const std::string& path, std::string& error) override;

  bool CreateEntry(Entry& entry, std::string& error);
  bool AddComponents(Entry& entry, GameObject& object, std::string& error);
  bool ReadEntry(Entry& entry, std::string& error);
  bool ReadFields(Component& component, const nlohmann::json& fields, const std::string& path,
                  std::string& error);
  bool ApplySet(Entry& entry, GameObject& object, std::string& error);
  /// Reads the "position", "rotation" and "scale" keys of `e` that are present into `t`.
  bool ReadPlacement(const nlohmann::json& e, Transform& t, const std::string& path,
                     std::string& error);
  bool CheckRequired(const GameObject& object, const std::string& path, std::string& error) const;
  GameObject* NewObject(const std::string& name, GameObject* parent);
  GameObject* Copy(const GameObject& original, GameObject* parent, bool& activeSelf);
  GameObject* Holder();
  std::string At(const std::string& path) const;

  World& world_;
  std::string file_;
  Mode mode_;
  SceneId scene_;
  std::vector<Entry> entries_;  // pre-order: parents before children
  std::vector<Root> roots_;
  Ref<GameObject> holder_;  // parks top-level template copies while they are made
  size_t created_ = 0, read_ = 0;
};

}  // namespace engine
