/*
 * Copies an object tree in two passes. CopyTree walks the original depth first, creates each
 * object with its components and records pairs of original and copied ids. Copy then rewrites the
 * references in the new components from those pairs. The second pass waits for the whole tree,
 * because a component may refer to an object that is copied after it.
 */
#include "engine/core/tree_copier.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/object_registry.h"
#include "engine/core/type_info.h"
#include "engine/log/log.h"

namespace engine {
namespace {

/// Looks ids up in the original-to-copy pairs, sorted once.
class SortedMapper final : public RefMapper {
 public:
  // Sorts the caller's vector in place and keeps a reference to it, so the vector must outlive the
  // mapper and take no more pairs.
  explicit SortedMapper(std::vector<std::pair<ObjectId, ObjectId>>& pairs) : pairs_(pairs) {
    std::sort(pairs_.begin(), pairs_.end(),
              [](const auto& a, const auto& b) { return a.first.index < b.first.index; });
  }
  ObjectId Map(ObjectId id) const override {
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), id.index,
                               [](const auto& p, uint32_t index) { return p.first.index < index; });
    // The search compares only the index, so the full id is checked here; an id that shares just
    // its index with a copied object stays unchanged.
    if (it != pairs_.end() && it->first == id) return it->second;
    return id;
  }

 private:
  std::vector<std::pair<ObjectId, ObjectId>>& pairs_;
};

}  // namespace

GameObject* TreeCopier::Copy(const GameObject& original, Transform* parent) {
  IdPairs map;
  std::vector<GameObject*> made;
  GameObject* root = CopyTree(original, parent, map, made);
  SortedMapper mapper(map);
  for (GameObject* go : made)
    for (size_t i = 1; i < go->components_.size(); ++i) {
      Component& c = *go->components_[i];
      c.Type().RemapRefs(c, mapper);
    }
  return root;
}

GameObject* TreeCopier::CopyTree(const GameObject& original, Transform* parent, IdPairs& map,
                                 std::vector<GameObject*>& made) {
  // Template status comes from the new parent, not from the original: a template copied to the
  // root or under an ordinary object becomes an ordinary object.
  const bool underTemplate = parent && parent->gameObject().isTemplate();
  GameObject* copy = objects_.Create(world_, original.name_, parent, underTemplate);
  copy->activeSelf_ = original.activeSelf_;
  const Transform& ot = original.transform();
  Transform& ct = copy->transform();
  ct.localPosition_ = ot.localPosition_;
  ct.localRotation_ = ot.localRotation_;
  ct.localScale_ = ot.localScale_;
  ct.MarkDirty();
  map.emplace_back(original.Id(), copy->Id());
  map.emplace_back(ot.Id(), ct.Id());
  made.push_back(copy);

  for (size_t i = 1; i < original.components_.size(); ++i) {
    const Component& oc = *original.components_[i];
    // A skipped component gets no id pair, so references to it from inside the tree keep pointing
    // at the original.
    if (oc.destroyQueued_) continue;
    const TypeInfo& type = oc.Type();
    if (!type.create) {
      log::Error("scene: cannot copy {0} on {1}: its type cannot be created", type.name,
                 original.name_);
      continue;
    }
    auto* cc = static_cast<Component*>(type.create().release());
    type.CopyFields(oc, *cc);
    cc->enabled_ = oc.enabled_;
    cc->gameObject_ = copy;
    // A fresh number places the copy by its own creation time among components of equal execution
    // order.
    cc->sequence_ = objects_.NextSequence();
    copy->components_.emplace_back(cc);
    map.emplace_back(oc.Id(), cc->Id());
  }
  std::vector<Transform*> children = ot.children_;
  for (Transform* child : children)
    CopyTree(child->gameObject(), &ct, map, made);
  return copy;
}

}  // namespace engine
