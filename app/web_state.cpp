#include "app/web_state.h"

#include <emscripten.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/graphics_loop.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/items/resource_item.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"

namespace {

const engine::World* g_world = nullptr;
const WindowLoop* g_loop = nullptr;

std::string PileJson(const StackPlace& pile) {
  std::vector<std::pair<std::string, int>> counts;
  for (const auto& item : pile.stackedItems) {
    if (!item) continue;
    const std::string& kind = item->ItemName();
    auto it =
        std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == kind; });
    if (it == counts.end()) {
      counts.emplace_back(kind, 1);
    } else {
      ++it->second;
    }
  }
  std::string json = "{";
  for (const auto& [kind, n] : counts) {
    if (json.size() > 1) json += ",";
    json += "\"" + kind + "\":" + std::to_string(n);
  }
  return json + "}";
}

}  // namespace

namespace web_state {
void SetRun(const engine::World* world, const WindowLoop* loop) {
  g_world = world;
  g_loop = loop;
}
}  // namespace web_state

extern "C" EMSCRIPTEN_KEEPALIVE const char* bh_web_state() {
  static std::string json;
  json = "{\"playing\":" + std::string(g_world ? "true" : "false");
  if (g_world) {
    json += ",\"frame\":" + std::to_string(g_world->time().frameCount);
    json += ",\"background\":" + std::string(g_loop && g_loop->InBackground() ? "true" : "false");
  }
  if (PlayerManager* player = g_world ? PlayerManager::instance.Get() : nullptr) {
    const engine::Vector3 p = player->transform().position();
    json += ",\"vehicle\":[" + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
            std::to_string(p.z) + "]";
    if (StackPlace* pile = player->stackPlace.Get()) json += ",\"pile\":" + PileJson(*pile);
  }
  return (json += "}").c_str();
}
