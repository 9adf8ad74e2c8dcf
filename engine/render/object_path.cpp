/*
 * Builds an object's path by walking up the parent chain, putting each ancestor's name in front.
 */
#include "engine/render/object_path.h"

#include "engine/core/game_object.h"

namespace engine {

std::string ObjectPath(const GameObject& object) {
  std::string path = object.Name();
  for (const GameObject* p = object.ParentObject(); p != nullptr; p = p->ParentObject())
    path = p->Name() + "/" + path;
  return path;
}

}  // namespace engine
