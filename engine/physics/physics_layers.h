#pragma once
// PhysicsLayers: a data asset that names the physics layers and says which pairs of layers
// neither collide nor meet in triggers. Load it like any data asset and hand it to a World's
// physics once, before the first scene:
//
//   {"asset": "PhysicsLayers", "fields": {"layers": [
//     {"index": 0, "name": "ground"},
//     {"index": 9, "name": "debris", "ignore": ["player", "debris"]},
//     {"index": 10, "name": "pickup", "only": ["player"]}]}}
//
//   PhysicsSystem::Of(world).SetLayers(*layers);
//
// Every pair of layers collides unless a row takes it away: `ignore` lists the layers the
// row's layer does not meet; `only` lists the layers it alone meets (every other pair with it
// goes, its own layer included unless listed; `"only": []` meets nothing). Rows only take
// pairs away and the matrix is symmetric, so their order does not matter. Layers without a
// row have no name and meet everything no row takes away from them.
//
// Rows are checked when the asset loads; a wrong one (index outside 0..31, a name or index
// used twice, an empty name, an unknown name in `ignore` / `only`, both lists in one row, an
// unknown key) is a load error naming the row: "item 3 (pickup): only: unknown layer "palyer"".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/field_traits.h"
#include "engine/physics/physics.h"

namespace engine {

/// One named layer and the pairs it takes away.
struct LayerDefinition {
  int index = 0;
  std::string name;
  std::vector<std::string> ignore;
  /// Used when `hasOnly`: the layers this one alone meets.
  std::vector<std::string> only;
  bool hasOnly = false;
  bool operator==(const LayerDefinition&) const = default;
};

/// The rows of a PhysicsLayers asset. JSON: a list of rows, checked as a whole.
struct LayerTable {
  std::vector<LayerDefinition> rows;
  bool operator==(const LayerTable&) const = default;

  /// Empty when the rows are consistent, else what is wrong (as the load error says it).
  std::string Check() const;
};

template <>
struct FieldTraits<LayerTable> : PlainFieldTraits<LayerTable> {
  static FieldOps MakeOps();
};

class PhysicsLayers : public Asset {
  BH_OBJECT(PhysicsLayers, Asset)
  LayerTable layers;

  /// The collision matrix: bit b of rows[a] is set when layers a and b collide. The rows must
  /// pass Check().
  void BuildMatrix(uint32_t (&rows)[kLayerCount]) const;
  /// The layer with that name, or −1.
  int NameToLayer(std::string_view name) const;
};

}  // namespace engine
