#pragma once
// DecorRoom: the root of a decoration room template. A copy is built by DecorManager each time
// a finished building opens its room; every time it is shown each holder point is cleared and
// OnPackSelected places a variant at every holder point of its kind.
//
// `choiceList` holds the variants offered, those of one kind next to each other (the choice
// panel shows them a group at a time).
//
// Choices last: with a `saveKey` (the building's, set by DecorManager when it builds the
// copy) each placed variant is stored under saveKey + "_decor_" + its kind as its itemIndex,
// and RestoreChoices places the stored ones again, so a finished room survives a restart and
// comes back when the room is opened again. A stored index that no variant of the kind has is
// skipped.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"

class DecorHolderPoint;
class DecorPack;

class DecorRoom : public engine::Component {
  BH_OBJECT(DecorRoom, engine::Component)

  // Designer inputs.
  /// The slots of the room.
  std::vector<engine::Ref<DecorHolderPoint>> decorHolderPoints;
  /// The variants offered (DecorPack templates), grouped by kind.
  std::vector<engine::Ref<DecorPack>> choiceList;

  /// Prefix of the stored choices; empty stores nothing.
  std::string saveKey;

  const std::vector<engine::Ref<DecorPack>>& ChoiceList() const { return choiceList; }
  /// Places every stored choice (nothing without a saveKey).
  void RestoreChoices();
  /// The stored variant index of `kind`, or -1.
  int StoredChoice(std::string_view kind) const;

  /// Places `pack` at every holder point whose target has the same itemName, in list order.
  /// Logs " set selected pack   name <itemName> index <itemIndex>".
  void OnPackSelected(DecorPack* pack);

  /// Logs one error line per content fault (an empty list entry, a holder point without a
  /// target, a kind of a holder point with no variant among the choices); true when none.
  bool ReportContentErrors() const;

  /// Clears every holder point: a shown room starts without furnishings.
  void OnEnable() override;

 private:
  bool HasChoiceOfKind(std::string_view kind) const;
  void Place(DecorPack* pack);
  std::string ChoiceKey(std::string_view kind) const;
};
