#pragma once
// How render messages name a scene object: its names from the root, "Cart/Body/Cab".
#include <string>

namespace engine {

class GameObject;

std::string ObjectPath(const GameObject& object);

}  // namespace engine
