/*
 * Keeps icon makers in one process-wide map keyed by sprite name; registering, finding and listing
 * all go through it, without locking.
 */
#include "engine/render/icons.h"

#include <functional>
#include <map>
#include <utility>

namespace engine {

namespace {

std::map<std::string, IconMaker, std::less<>>& Registry() {
  // Built on the first call, so a static initialiser elsewhere can register an icon whatever order
  // the files initialise in.
  static std::map<std::string, IconMaker, std::less<>> registry;
  return registry;
}

}  // namespace

void RegisterIcon(std::string_view sprite, IconMaker make) {
  auto& registry = Registry();
  if (!make) {
    if (auto it = registry.find(sprite); it != registry.end()) registry.erase(it);
    return;
  }
  registry.insert_or_assign(std::string(sprite), std::move(make));
}

IconMaker FindIcon(std::string_view sprite) {
  const auto& registry = Registry();
  const auto it = registry.find(sprite);
  return it == registry.end() ? IconMaker{} : it->second;
}

std::vector<std::string> IconNames() {
  std::vector<std::string> names;
  for (const auto& [name, make] : Registry())
    names.push_back(name);
  return names;
}

}  // namespace engine
