/*
 * Finds item templates by name, checks the catalogue against the resource kinds and registers the
 * icons. Loading runs the check first and logs its findings, then registers whatever can be drawn,
 * so one bad entry doesn't cost the others their icons. RecipeProblem decides in both passes
 * whether a recipe is drawable, which keeps the logged errors and the skipped icons in agreement.
 */
#include "game/items/resource_items_list.h"

#include <optional>

#include "engine/assets/asset_paths.h"
#include "engine/assets/asset_store.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/icons.h"
#include "game/items/resource_icons.h"
#include "game/items/resource_item_name_enum.h"
#include "game/items/resource_kind.h"

namespace {

// The content path of a loaded template or asset, else its name.
std::string Label(const engine::Object& object) {
  // Without a current world, an asset store or a known path, the label falls back to the quoted
  // object name.
  const engine::World* world = engine::World::CurrentOrNull();
  if (const auto* store = world ? world->GetSystem<engine::AssetStore>() : nullptr) {
    const std::string path = store->PathOf(object);
    if (!path.empty()) return engine::ContentFileLabel(path);
  }
  return "'" + object.Name() + "'";
}

std::string ShapesText() {
  std::string out;
  for (std::string_view shape : ResourceIconShapes()) {
    if (!out.empty()) out += ", ";
    out += shape;
  }
  return out;
}

// What is wrong with a kind asset's icon recipe; empty when it draws.
std::string RecipeProblem(const ResourceKind& kind) {
  // A count of 0 marks an unknown shape, so it is tested before the count serves as the upper
  // limit. Fewer colours than the limit pass, but at least one is needed.
  const int colors = ResourceIconColorCount(kind.iconShape);
  if (colors == 0)
    return "iconShape \"" + kind.iconShape + "\" is not a shape (" + ShapesText() + ")";
  if (kind.iconColors.empty()) return "iconColors is empty";
  if (static_cast<int>(kind.iconColors.size()) > colors)
    return "iconColors has " + std::to_string(kind.iconColors.size()) + " colours, " +
           kind.iconShape + " takes at most " + std::to_string(colors);
  return {};
}

}  // namespace

ResourceItem* ResourceItemsList::GetItemTemplate(std::string_view resourceName) const {
  for (const engine::Ref<ResourceItem>& entry : resourceItemsList) {
    ResourceItem* item = entry.Get();
    if (item && item->resourceName == resourceName) return item;
  }
  engine::log::Error("can't find item {0}", resourceName);
  return nullptr;
}

// A value outside the enumeration is searched as an empty name.
ResourceItem* ResourceItemsList::GetItemTemplate(ResourceItemNameEnum kind) const {
  return GetItemTemplate(ToString(kind));
}

std::vector<std::string> ResourceItemsList::Problems() const {
  std::vector<std::string> problems;
  // For each kind, the index of the first item that claimed it; still empty after the loop means
  // no template.
  std::vector<std::optional<size_t>> entryOf(kResourceItemNameCount);
  for (size_t i = 0; i < resourceItemsList.size(); ++i) {
    const ResourceItem* item = resourceItemsList[i].Get();
    const std::string at = "item " + std::to_string(i);
    if (!item) {
      problems.push_back(at + ": not set");
      continue;
    }
    const std::string where = at + " (" + Label(item->gameObject()) + "): ";
    const auto kind = ResourceItemNameFromString(item->resourceName);
    // An unknown name claims no kind: "Brick" is reported here, and brick is also reported as
    // missing unless another item has it.
    if (!kind) {
      problems.push_back(where + "resourceName \"" + item->resourceName + "\" is not a kind (" +
                         ResourceItemNamesText() + ")");
    } else if (auto& first = entryOf[static_cast<size_t>(*kind)]; first) {
      problems.push_back(where + "a second template for \"" + item->resourceName + "\" (item " +
                         std::to_string(*first) + " is the first)");
    } else {
      // `first` refers into entryOf, so this records the claim. With "log" at items 0 and 3, item
      // 3 is reported and item 0 stays the first.
      first = i;
    }
    // Checked whatever the name check found, so one item can add several problems.
    if (item->resourceIcon.empty()) problems.push_back(where + "resourceIcon is empty");
    const ResourceKind* facts = item->kind.Get();
    if (!facts) {
      problems.push_back(where + "ResourceItem.kind is not set");
    } else if (std::string problem = RecipeProblem(*facts); !problem.empty()) {
      problems.push_back(where + Label(*facts) + ": " + problem);
    }
  }
  for (int32_t k = 0; k < kResourceItemNameCount; ++k)
    if (!entryOf[static_cast<size_t>(k)])
      problems.push_back("no template for the kind \"" +
                         std::string(ToString(static_cast<ResourceItemNameEnum>(k))) + "\"");
  return problems;
}

void ResourceItemsList::RegisterIcons() const {
  for (const engine::Ref<ResourceItem>& entry : resourceItemsList) {
    const ResourceItem* item = entry.Get();
    const ResourceKind* facts = item ? item->kind.Get() : nullptr;
    // Skipped silently, since Problems() reports these cases. A duplicate or unknown resourceName
    // doesn't prevent registration.
    if (!facts || item->resourceIcon.empty() || !RecipeProblem(*facts).empty()) continue;
    // The callback holds its own copies of shape and colours, so it doesn't refer back to the kind
    // asset when it draws.
    engine::RegisterIcon(item->resourceIcon,
                         [shape = facts->iconShape, colors = facts->iconColors](int size) {
                           return MakeResourceIcon(shape, colors, size);
                         });
  }
}

void ResourceItemsList::OnLoaded() {
  for (const std::string& problem : Problems())
    engine::log::Error("items: catalogue {0}: {1}", Label(*this), problem);
  RegisterIcons();
}

BH_REFLECT(ResourceItemsList) {
  return engine::TypeBuilder<ResourceItemsList>("ResourceItemsList")
      .Field<&ResourceItemsList::resourceItemsList>("resourceItemsList")
      .Build();
}
