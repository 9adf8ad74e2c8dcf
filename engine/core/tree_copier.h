#pragma once
// Instantiate's copying: a deep copy of an object tree with every reflected field of its
// components. References inside the copied tree are remapped to the copies; references
// outside it are kept. The copy is built asleep; the caller activates it.
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class GameObject;
class ObjectRegistry;
class Transform;
class World;

class TreeCopier {
 public:
  TreeCopier(World& world, ObjectRegistry& objects) : world_(world), objects_(objects) {}

  /// The copy of `original` under `parent` (or at the root of the active scene), with the
  /// original's local placement and active flags.
  GameObject* Copy(const GameObject& original, Transform* parent);

 private:
  using IdPairs = std::vector<std::pair<ObjectId, ObjectId>>;
  GameObject* CopyTree(const GameObject& original, Transform* parent, IdPairs& map,
                       std::vector<GameObject*>& made);

  World& world_;
  ObjectRegistry& objects_;
};

}  // namespace engine
