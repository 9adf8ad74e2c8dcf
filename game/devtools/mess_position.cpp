/*
 * Copies placements between scene objects in two independent passes over designer-filled lists.
 * EditAll pairs objects by name through FindNamesake, while EditPartPos centres each parent on its
 * first three children. Both skip empty list entries silently, and log an unusable entry before
 * going on with the next, so one bad entry does not stop the rest.
 */
#include "game/devtools/mess_position.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

BH_REFLECT(MessPosition) {
  return engine::TypeBuilder<MessPosition>("MessPosition")
      .Field<&MessPosition::baseList>("baseList")
      .Field<&MessPosition::editList>("editList")
      .Field<&MessPosition::partParentList>("partParentList")
      .Operation("EditAll", &MessPosition::EditAll)
      .Operation("EditPartPos", &MessPosition::EditPartPos)
      .Build();
}

engine::Transform* MessPosition::FindNamesake(const engine::Transform& base) const {
  const std::string& name = base.gameObject().Name();
  // Linear search in list order: when several entries share the name, the first one wins and the
  // later ones are not reached.
  for (const engine::Ref<engine::Transform>& edit : editList)
    if (engine::Transform* t = edit.Get(); t && t->gameObject().Name() == name) return t;
  return nullptr;
}

void MessPosition::EditAll() {
  for (const engine::Ref<engine::Transform>& entry : baseList) {
    const engine::Transform* base = entry.Get();
    if (!base) continue;
    engine::log::Info("  name  {0}", base->gameObject().Name());
    engine::Transform* edit = FindNamesake(*base);
    if (!edit) {
      engine::log::Error("devtools: MessPosition on '{0}': no object named '{1}' in editList",
                         gameObject().Name(), base->gameObject().Name());
      continue;
    }
    // Scale is not copied.
    edit->SetPosition(base->position());
    edit->SetRotation(base->rotation());
  }
}

void MessPosition::EditPartPos() {
  for (const engine::Ref<engine::Transform>& entry : partParentList) {
    engine::Transform* parent = entry.Get();
    if (!parent) continue;
    if (parent->childCount() < 3) {
      engine::log::Error(
          "devtools: MessPosition on '{0}': '{1}' has {2} children, EditPartPos needs three",
          gameObject().Name(), parent->gameObject().Name(), parent->childCount());
      continue;
    }
    // Children at x, z of (0, 0), (3, 0) and (3, 6) sum to 6 and 6, so the parent goes to (2, 0,
    // 2). The sums are complete before the parent moves.
    float x = 0, z = 0;
    for (int i = 0; i < 3; ++i) {
      const engine::Vector3 p = parent->GetChild(i)->position();
      x += p.x;
      z += p.z;
    }
    parent->SetPosition({x / 3, 0, z / 3});
  }
}
