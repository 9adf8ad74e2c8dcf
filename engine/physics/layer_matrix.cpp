/*
 * Stores which layers collide as one 32-bit row per layer, along with the layer names. Ignore
 * edits a single pair and Set replaces everything; both raise a shared change flag when a row
 * differs, and TakeChanged reads and clears it.
 */
#include "engine/physics/layer_matrix.h"

#include "engine/log/log.h"
#include "engine/physics/physics_layers.h"

namespace engine {

namespace {
bool InRange(int layer) {
  return layer >= 0 && layer < kLayerCount;
}
}  // namespace

LayerMatrix::LayerMatrix() {
  for (uint32_t& row : rows_)
    row = kAllLayers;
}

// Joins the rows of the set bits: layers 0b101 gives rows_[0] | rows_[2], and no layers give 0.
uint32_t LayerMatrix::MaskOf(uint32_t layers) const {
  uint32_t mask = 0;
  for (int i = 0; i < kLayerCount; ++i)
    if ((layers >> i) & 1u) mask |= rows_[i];
  return mask;
}

void LayerMatrix::Ignore(int a, int b, bool ignore) {
  if (!InRange(a) || !InRange(b)) {
    log::Error("physics: IgnoreLayerCollision: layers must be 0 to 31, got {0} and {1}", a, b);
    return;
  }
  const uint32_t before = rows_[a];
  if (ignore) {
    // Both rows are written so that Collide gives the same answer in either order.
    rows_[a] &= ~(1u << b);
    rows_[b] &= ~(1u << a);
  } else {
    rows_[a] |= 1u << b;
    rows_[b] |= 1u << a;
  }
  changed_ = changed_ || rows_[a] != before;
}

bool LayerMatrix::IsIgnored(int a, int b) const {
  if (!InRange(a) || !InRange(b)) {
    log::Error("physics: GetIgnoreLayerCollision: layers must be 0 to 31, got {0} and {1}", a, b);
    return false;
  }
  return !Collide(a, b);
}

bool LayerMatrix::Set(const PhysicsLayers& layers) {
  if (const std::string error = layers.layers.Check(); !error.empty()) {
    log::Error("physics: {0}: layers: {1}", layers.Name(), error);
    return false;
  }
  uint32_t rows[kLayerCount];
  layers.BuildMatrix(rows);
  for (int i = 0; i < kLayerCount; ++i) {
    // An earlier change that has not been taken yet stays pending.
    changed_ = changed_ || rows[i] != rows_[i];
    rows_[i] = rows[i];
    names_[i].clear();
  }
  for (const LayerDefinition& row : layers.layers.rows)
    names_[row.index] = row.name;
  return true;
}

int LayerMatrix::NameToLayer(std::string_view name) const {
  // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (names_[i] == name) return i;
  return -1;
}

const std::string& LayerMatrix::LayerToName(int layer) const {
  static const std::string kNone;
  return InRange(layer) ? names_[layer] : kNone;
}

bool LayerMatrix::TakeChanged() {
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

}  // namespace engine
