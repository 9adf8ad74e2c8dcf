#pragma once
// Writing object trees back in the file format read by TreeBuilder, for templates made or
// changed in code and for round trips. Every reflected field is written through its FieldOps.
// References are written as:
//   - {"ref": "Root/Child"} (+ "component") for objects inside the written tree(s),
//   - {"template": path} (+ "component") for cached template roots,
//   - {"asset": path} for data assets loaded from files;
// anything else (objects outside the tree, assets made in code) is written as null, with a
// warning line "scene: cannot write the reference <Object>: <Type>.<field> ...".
#include <nlohmann/json.hpp>

#include <string_view>

#include "engine/assets/load_result.h"
#include "engine/core/world.h"

namespace engine {

/// The object entry of `root` and its subtree; paths start with root's name.
nlohmann::ordered_json WriteObjectTree(const GameObject& root);

/// {"scene": name, "objects": [...]} with the root objects of `scene`.
nlohmann::ordered_json WriteScene(World& world, SceneId scene);

/// Writes {"template": WriteObjectTree(root)} to <asset root>/<path>.json (folders made as
/// needed). Fails on a bad path or a file that cannot be written.
LoadResult SaveTemplate(const GameObject& root, std::string_view path);

}  // namespace engine
