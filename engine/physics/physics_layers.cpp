/*
 * Turns the JSON rows of a layer asset into a checked LayerTable, and that table into a symmetric
 * bit matrix of the pairs that collide. Loading has two stages: ReadRow checks the keys and types
 * of one row, then Check compares the rows with each other for duplicates and unknown names. The
 * loader fills a local table and moves it into the field after both stages pass, so a failed load
 * leaves the field as it was. BuildMatrix depends on that check, because it shifts by whatever
 * NameToLayer returns.
 */
#include "engine/physics/physics_layers.h"

#include <string>

namespace engine {

namespace {

// An empty list is accepted and leaves `out` empty. On a bad item `out` keeps the names read
// before it, so callers must drop the result when this returns false.
bool ReadNames(const nlohmann::json& in, const char* key, std::vector<std::string>& out,
               std::string& error) {
  if (!in.is_array()) {
    error = std::string(key) + ": expected a list of layer names, got " + fields::Describe(in);
    return false;
  }
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (!in[i].is_string()) {
      error = std::string(key) + ": item " + std::to_string(i) + ": expected a layer name, got " +
              fields::Describe(in[i]);
      return false;
    }
    out.push_back(in[i].get<std::string>());
  }
  return true;
}

// Fills `row` as it goes, so on failure it is half set; the caller still uses its name to label
// the error.
bool ReadRow(const nlohmann::json& in, LayerDefinition& row, std::string& error) {
  if (!in.is_object()) {
    error = "expected a layer {\"index\", \"name\"}, got " + fields::Describe(in);
    return false;
  }
  // The name first, so that every message about the row can show it.
  if (in.contains("name") && in["name"].is_string()) row.name = in["name"].get<std::string>();
  // Unknown keys are looked for before the required ones, so a misspelt "indx" is reported as that
  // key and not as a missing index.
  for (const auto& item : in.items()) {
    const std::string& key = item.key();
    if (key != "index" && key != "name" && key != "ignore" && key != "only") {
      error = "unknown key \"" + key + "\"";
      return false;
    }
  }
  if (!in.contains("index") || !in["index"].is_number_integer()) {
    error = "index: expected a whole number 0 to 31, got " +
            (in.contains("index") ? fields::Describe(in["index"]) : std::string("nothing"));
    return false;
  }
  // Read as 64 bits and range-checked before narrowing: 4294967296 would otherwise become layer 0
  // in an int.
  const int64_t index = in["index"].get<int64_t>();
  if (index < 0 || index >= kLayerCount) {
    error = "index: expected a whole number 0 to 31, got " + std::to_string(index);
    return false;
  }
  row.index = static_cast<int>(index);
  if (!in.contains("name") || !in["name"].is_string()) {
    error = "name: expected a text, got " +
            (in.contains("name") ? fields::Describe(in["name"]) : std::string("nothing"));
    return false;
  }
  row.name = in["name"].get<std::string>();
  if (in.contains("ignore") && !ReadNames(in["ignore"], "ignore", row.ignore, error)) return false;
  // The flag keeps `"only": []`, which meets nothing, apart from a row with no `only` at all; both
  // leave the list empty.
  row.hasOnly = in.contains("only");
  if (row.hasOnly && !ReadNames(in["only"], "only", row.only, error)) return false;
  return true;
}

std::string RowLabel(size_t i, const LayerDefinition& row) {
  std::string label = "item " + std::to_string(i);
  if (!row.name.empty()) label += " (" + row.name + ")";
  return label;
}

}  // namespace

std::string LayerTable::Check() const {
  for (size_t i = 0; i < rows.size(); ++i) {
    const LayerDefinition& row = rows[i];
    const std::string label = RowLabel(i, row);
    if (row.index < 0 || row.index >= kLayerCount)
      return label + ": index: expected a whole number 0 to 31, got " + std::to_string(row.index);
    if (row.name.empty()) return label + ": name: a layer needs a name";
    // Comparing with earlier rows alone covers each pair once, and the message blames the later
    // row of the two.
    for (size_t j = 0; j < i; ++j) {
      if (rows[j].index == row.index)
        return label + ": index: layer " + std::to_string(row.index) + " is already " +
               RowLabel(j, rows[j]);
      if (rows[j].name == row.name)
        return label + ": name: \"" + row.name + "\" is already " + RowLabel(j, rows[j]);
    }
    if (row.hasOnly && !row.ignore.empty()) return label + ": give either ignore or only, not both";
  }
  // Names are looked up once every row is known: rows may name layers listed after them.
  for (size_t i = 0; i < rows.size(); ++i) {
    const LayerDefinition& row = rows[i];
    for (const auto* list : {&row.ignore, &row.only}) {
      for (const std::string& name : *list) {
        bool known = false;
        for (const LayerDefinition& other : rows)
          known = known || other.name == name;
        if (!known)
          return RowLabel(i, row) + ": " + (list == &row.ignore ? "ignore" : "only") +
                 ": unknown layer \"" + name + "\"";
      }
    }
  }
  return {};
}

FieldOps FieldTraits<LayerTable>::MakeOps() {
  return {"layerTable", &Copy, nullptr,
          [](const void* f, nlohmann::ordered_json& out) {
            out = nlohmann::ordered_json::array();
            for (const LayerDefinition& row : static_cast<const LayerTable*>(f)->rows) {
              nlohmann::ordered_json item = {{"index", row.index}, {"name", row.name}};
              // An empty `ignore` means the same as none and is left out, while an empty `only`
              // changes the result and has to be written.
              if (!row.ignore.empty()) item["ignore"] = row.ignore;
              if (row.hasOnly) item["only"] = row.only;
              out.push_back(std::move(item));
            }
          },
          [](const nlohmann::json& in, void* f, LoadContext&, std::string& error) {
            if (!in.is_array()) {
              error = "expected a list of layers, got " + fields::Describe(in);
              return false;
            }
            LayerTable table;
            // Sized ahead so that ReadRow fills each row in place and RowLabel can name it even
            // when reading it failed.
            table.rows.resize(in.size());
            for (size_t i = 0; i < in.size(); ++i) {
              if (!ReadRow(in[i], table.rows[i], error)) {
                error = RowLabel(i, table.rows[i]) + ": " + error;
                return false;
              }
            }
            error = table.Check();
            if (!error.empty()) return false;
            *static_cast<LayerTable*>(f) = std::move(table);
            return true;
          }};
}

// Starts with every pair allowed and clears bits row by row. With "player" at index 3, a row of
// index 10 with only ["player"] gives meets = 8, so each b except 3 is taken away from layer 10,
// layer 10 itself included.
void PhysicsLayers::BuildMatrix(uint32_t (&rows)[kLayerCount]) const {
  for (uint32_t& row : rows)
    row = kAllLayers;
  // Clearing both bits keeps the matrix symmetric; with a == b it clears the one diagonal bit
  // twice, which does no harm.
  auto takeAway = [&](int a, int b) {
    rows[a] &= ~(1u << b);
    rows[b] &= ~(1u << a);
  };
  for (const LayerDefinition& row : layers.rows) {
    for (const std::string& name : row.ignore)
      takeAway(row.index, NameToLayer(name));
    if (!row.hasOnly) continue;
    // An unknown name would give a shift by −1, which is undefined, hence the need for rows that
    // passed Check.
    uint32_t meets = 0;
    for (const std::string& name : row.only)
      meets |= 1u << NameToLayer(name);
    for (int b = 0; b < kLayerCount; ++b)
      if (!((meets >> b) & 1u)) takeAway(row.index, b);
  }
}

int PhysicsLayers::NameToLayer(std::string_view name) const {
  for (const LayerDefinition& row : layers.rows)
    if (row.name == name) return row.index;
  return -1;
}

BH_REFLECT(PhysicsLayers) {
  return TypeBuilder<PhysicsLayers>("PhysicsLayers")
      .Field<&PhysicsLayers::layers>("layers")
      .Build();
}

}  // namespace engine
