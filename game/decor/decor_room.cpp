/*
 * Fills a decoration room's holder points with the chosen variants and remembers one choice per
 * kind. A pick goes through Place, which matches points by itemName, and its itemIndex is then
 * stored under a key built from saveKey and the kind. RestoreChoices reads those numbers back and
 * sends the matching choiceList entries through the same Place. With an empty saveKey nothing is
 * stored or restored, but picks are still placed.
 */
#include "game/decor/decor_room.h"

#include <cstddef>
#include <string>

#include "engine/log/log.h"
#include "engine/storage/key_value_store.h"
#include "game/decor/decor_holder_point.h"
#include "game/decor/decor_pack.h"

BH_REFLECT(DecorRoom) {
  return engine::TypeBuilder<DecorRoom>("DecorRoom")
      .Field<&DecorRoom::decorHolderPoints>("decorHolderPoints")
      .Field<&DecorRoom::choiceList>("choiceList")
      .Field<&DecorRoom::saveKey>("saveKey")
      .Build();
}

void DecorRoom::OnEnable() {
  // Every slot is emptied before the restore, so a kind without a stored choice starts bare.
  for (const engine::Ref<DecorHolderPoint>& point : decorHolderPoints)
    if (DecorHolderPoint* p = point.Get()) p->SetDecorPack(nullptr);
  RestoreChoices();
}

void DecorRoom::OnPackSelected(DecorPack* pack) {
  if (!pack) return;
  engine::log::Info(" set selected pack   name {0} index {1}", pack->itemName, pack->itemIndex);
  Place(pack);
  if (!saveKey.empty()) engine::Store::SetInt(ChoiceKey(pack->itemName), pack->itemIndex);
}

void DecorRoom::Place(DecorPack* pack) {
  for (const engine::Ref<DecorHolderPoint>& point : decorHolderPoints) {
    DecorHolderPoint* p = point.Get();
    const DecorPack* target = p ? p->DecorPackTarget() : nullptr;
    // The loop goes on after a match, since several points may accept the same kind and each gets
    // the variant.
    if (target && target->itemName == pack->itemName) p->SetDecorPack(pack);
  }
}

std::string DecorRoom::ChoiceKey(std::string_view kind) const {
  // With saveKey "house1" and kind "sofa" this gives "house1_decor_sofa". Saved choices are found
  // only while this format stays the same.
  return saveKey + "_decor_" + std::string(kind);
}

int DecorRoom::StoredChoice(std::string_view kind) const {
  if (saveKey.empty()) return -1;
  // -1 means nothing stored, so no variant may use -1 as its itemIndex: RestoreChoices would take
  // it as chosen.
  return engine::Store::GetInt(ChoiceKey(kind), -1);
}

void DecorRoom::RestoreChoices() {
  if (saveKey.empty()) return;
  for (const engine::Ref<DecorPack>& choice : choiceList) {
    DecorPack* pack = choice.Get();
    if (pack && StoredChoice(pack->itemName) == pack->itemIndex) Place(pack);
  }
}

bool DecorRoom::HasChoiceOfKind(std::string_view kind) const {
  for (const engine::Ref<DecorPack>& choice : choiceList)
    if (const DecorPack* c = choice.Get(); c && c->itemName == kind) return true;
  return false;
}

bool DecorRoom::ReportContentErrors() const {
  bool clean = true;
  for (size_t i = 0; i < choiceList.size(); ++i) {
    if (choiceList[i]) continue;
    engine::log::Error("decor: DecorRoom '{0}': choiceList[{1}] is empty", Name(), i);
    clean = false;
  }
  for (size_t i = 0; i < decorHolderPoints.size(); ++i) {
    const DecorHolderPoint* point = decorHolderPoints[i].Get();
    if (!point) {
      engine::log::Error("decor: DecorRoom '{0}': decorHolderPoints[{1}] is empty", Name(), i);
      clean = false;
      // Without a point there is no target to check; the loop carries on so that one call logs
      // every error.
      continue;
    }
    const DecorPack* target = point->DecorPackTarget();
    if (!target) {
      engine::log::Error("decor: DecorRoom '{0}': holder point '{1}' has no decorPack", Name(),
                         point->Name());
      clean = false;
    } else if (!HasChoiceOfKind(target->itemName)) {
      engine::log::Error(
          "decor: DecorRoom '{0}': kind \"{1}\" of holder point '{2}' has no variants in "
          "choiceList",
          Name(), target->itemName, point->Name());
      clean = false;
    }
  }
  return clean;
}
