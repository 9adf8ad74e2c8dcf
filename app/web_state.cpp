/*
 * Answers the page's questions about the running game as JSON text: the state of play, the screen
 * as laid out, and the stored values. SetRun lends it the World and the window loop; the web main
 * sets both once the loop exists and clears them before the run is torn down. Without a World the
 * three replies are playing false, null and an empty object. Each exported function keeps its
 * reply in a static string of its own, so a returned pointer holds only until that same function
 * is called again.
 */
#include "app/web_state.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/graphics_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tree.h"
#include "game/items/resource_item.h"
#include "game/stacking/stack_place.h"
#include "game/vehicle/player_manager.h"

namespace {

const engine::World* g_world = nullptr;
const WindowLoop* g_loop = nullptr;

// Names keep the order in which they first appear and null items are skipped: A, B, A gives
// {"A":2,"B":1}, and an empty pile gives {}.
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
    // The text is just the opening brace until the first pair is in, so no comma comes before it.
    if (json.size() > 1) json += ",";
    json += "\"" + kind + "\":" + std::to_string(n);
  }
  return json + "}";
}

// Climbs the parent links until it meets the ancestor or a negative index, which ends the chain; a
// node counts as under itself.
bool IsUnder(const std::vector<engine::UINode>& nodes, int node, int ancestor) {
  for (int i = node; i >= 0; i = nodes[static_cast<size_t>(i)].parent)
    if (i == ancestor) return true;
  return false;
}

// A node's text as the player sees it: on, not faded out, shrunk away or off the screen (`size`,
// in canvas units), not empty.
const engine::Text* ShownText(const engine::UINode& node, engine::Vector2 size) {
  const auto* text = dynamic_cast<const engine::Text*>(node.graphic);
  if (!text || text->text.empty() || !node.object || !node.object->activeInHierarchy()) {
    return nullptr;
  }
  const engine::UIRect& r = node.rect;
  // Partly visible is enough: at x -50 a width of 60 leaves 10 units on the screen and passes,
  // while a width of 50 ends at 0 and fails.
  const bool drawn = r.width > 1 && r.height > 1 && r.x < size.x && r.x + r.width > 0 &&
                     r.y < size.y && r.y + r.height > 0;
  return drawn && node.alpha * text->color.a > 0.01f ? text : nullptr;
}

// The screen-space UI as laid out now: its texts, and the buttons a tap reaches with their
// object's name, the first text on each and the tap's place as fractions of the screen from its
// top left.
nlohmann::json ScreenJson(engine::UISystem& ui, const engine::InputSystem& input) {
  // Must come before the tree is read below; the hit itself is not used.
  ui.Raycast({-1, -1});  // lays the canvases out for the current screen
  const engine::UITree& tree = ui.tree();
  const auto& nodes = tree.nodes();
  const float w = static_cast<float>(input.screenWidth());
  const float h = static_cast<float>(input.screenHeight());
  nlohmann::json texts = nlohmann::json::array();
  nlohmann::json buttons = nlohmann::json::array();
  for (const engine::UICanvasInfo& canvas : tree.canvases()) {
    if (canvas.worldSpace) continue;
    // Node rectangles are in canvas units, so the screen is scaled to match: 1080 pixels at 2
    // pixels per unit are 540 units.
    const engine::Vector2 size{w / canvas.pixelsPerUnit, h / canvas.pixelsPerUnit};
    for (int i = canvas.firstNode; i < canvas.endNode; ++i) {
      const engine::UINode& node = nodes[static_cast<size_t>(i)];
      if (const engine::Text* text = ShownText(node, size)) texts.push_back(text->text);
      if (!node.button || !node.object || !node.object->activeInHierarchy() ||
          !tree.IsClickable(i)) {
        continue;
      }
      // The scan counts on a node's descendants following it without a gap: it ends at the first
      // node outside the button or at the first shown text. Without one the label stays empty.
      std::string label;
      for (int j = i + 1; j < canvas.endNode && IsUnder(nodes, j, i) && label.empty(); ++j)
        if (const engine::Text* text = ShownText(nodes[static_cast<size_t>(j)], size))
          label = text->text;
      // Input pixels run y up; which way the rect's y runs the hit test tells.
      const float cx = (node.rect.x + node.rect.width / 2) * canvas.pixelsPerUnit;
      const float cy = (node.rect.y + node.rect.height / 2) * canvas.pixelsPerUnit;
      // With h 1000 and cy 200 the heights 200 and 800 are tried; if 800 leads back to this
      // button, the page gets y = 1 - 0.8 = 0.2. When neither does, the button is left out, and
      // the break keeps it from being listed twice.
      for (const float y : {cy, h - cy}) {
        if (tree.ButtonNodeOf(tree.Raycast({cx, y})) != i) continue;
        buttons.push_back(
            {{"name", node.object->Name()}, {"label", label}, {"x", cx / w}, {"y", 1 - y / h}});
        break;
      }
    }
  }
  return {{"texts", std::move(texts)}, {"buttons", std::move(buttons)}};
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
  // The vehicle and pile keys are left out, not set to null, when there is no player or no stack
  // place.
  if (PlayerManager* player = g_world ? PlayerManager::instance.Get() : nullptr) {
    const engine::Vector3 p = player->transform().position();
    json += ",\"vehicle\":[" + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
            std::to_string(p.z) + "]";
    if (StackPlace* pile = player->stackPlace.Get()) json += ",\"pile\":" + PileJson(*pile);
  }
  return (json += "}").c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* bh_web_screen() {
  static std::string json;
  engine::UISystem* ui = g_world ? engine::UISystem::Find(*g_world) : nullptr;
  const engine::InputSystem* input = g_world ? engine::InputSystem::Find(*g_world) : nullptr;
  // Both systems must be found; otherwise the page gets the JSON word null, not a null pointer.
  json = ui && input ? ScreenJson(*ui, *input).dump() : "null";
  return json.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* bh_web_stored() {
  static std::string json;
  nlohmann::json values = nlohmann::json::object();
  // The end of a run clears g_world before it drops the store, so this check also keeps Current
  // from being asked after that.
  if (g_world) {
    for (auto& [key, value] : engine::Store::Current().Entries())
      values[key] = std::move(value);
  }
  json = values.dump();
  return json.c_str();
}
