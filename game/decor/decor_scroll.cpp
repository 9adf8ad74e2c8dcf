/*
 * Runs the choice panel as a row of buttons of which one group is visible at a time. OnEnable
 * builds the buttons from the current room and then reveals a group; the reveal is a task that
 * waits, activates the group and plays its clips one after another. A button reports back through
 * two events: OnPackSelected reaches the room and OnSelected, while OnGetButton reaches OnGet,
 * which moves to the next group. All of them share allButtons and currentTypeIndex.
 */
#include "game/decor/decor_scroll.h"

#include <algorithm>
#include <cstddef>

#include "engine/anim/animation.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/ui_components.h"
#include "game/decor/decor_manager.h"
#include "game/decor/decor_pack.h"
#include "game/decor/decor_room.h"
#include "game/decor/decor_scroll_button.h"

BH_REFLECT(DecorScroll) {
  return engine::TypeBuilder<DecorScroll>("DecorScroll")
      .Required<&DecorScroll::decorScrollButton>("decorScrollButton")
      .Field<&DecorScroll::decorManager>("decorManager")
      .Required<&DecorScroll::choiceParent>("choiceParent")
      .Field<&DecorScroll::changeButtonAnims>("changeButtonAnims")
      .Field<&DecorScroll::currentTypeIndex>("currentTypeIndex")
      .Field<&DecorScroll::buttonShowCount>("buttonShowCount")
      .Field<&DecorScroll::buttonSpacing>("buttonSpacing")
      .Operation("ChangeButtons", &DecorScroll::ChangeButtons)
      .Operation("NextButtons", &DecorScroll::NextButtons)
      .Operation("PreviousButtons", &DecorScroll::PreviousButtons)
      .Build();
}

void DecorScroll::OnEnable() {
  // The buttons must exist before the reveal, which hides them all and picks its group from their
  // count.
  BuildButtons();
  RevealGroup();
}

void DecorScroll::BuildButtons() {
  engine::GameObject* parent = choiceParent.Get();
  if (!parent) return;
  const int oldCount = parent->ChildCount();
  engine::log::Info("DecorScroll   OnEnable   hideCount {0}", oldCount);
  for (int i = oldCount; i > 0; --i)
    world().DestroyImmediate(parent->Child(0));

  allButtons.clear();
  DecorManager* manager = decorManager.Get();
  DecorRoom* room = manager ? manager->CurrentDecorRoom() : nullptr;
  const DecorScrollButton* buttonTemplate = decorScrollButton.Get();
  if (!buttonTemplate) return;
  if (!room) {
    engine::log::Error("decor: DecorScroll '{0}': no current room to show", Name());
    return;
  }
  allButtons.reserve(room->ChoiceList().size());
  for (const engine::Ref<DecorPack>& choice : room->ChoiceList()) {
    DecorScrollButton* button = buttonTemplate->Create(choice.Get(), &parent->transform());
    // A choice for which no button was made is left out, so later buttons then sit at a lower
    // position than their choice has in choiceList.
    if (!button) continue;
    button->OnPackSelected.Add(room, &DecorRoom::OnPackSelected);
    button->OnPackSelected.Add(this, &DecorScroll::OnSelected);
    button->OnGetButton.Add(this, &DecorScroll::OnGet);
    allButtons.emplace_back(button);
  }
  // Runs after the loop because it checks the finished allButtons.
  ReportGroupErrors(*room);
}

int32_t DecorScroll::FirstShownIndex() const {
  const auto count = static_cast<int32_t>(allButtons.size());
  // Wraps the end without changing currentTypeIndex: with 9 buttons an index of 9 gives 0. The
  // test for no buttons avoids a remainder by zero.
  return count == 0 ? currentTypeIndex : currentTypeIndex % count;
}

void DecorScroll::RevealGroup() {
  for (const engine::Ref<DecorScrollButton>& button : allButtons)
    if (DecorScrollButton* b = button.Get()) b->gameObject().SetActive(false);
  // Stops a reveal still in progress, so that two quick changes do not leave two groups showing.
  if (delayActivationTask) StopTask(delayActivationTask);
  delayActivationTask = {};
  if (gameObject().activeInHierarchy())
    delayActivationTask = StartTask(RevealTask(FirstShownIndex()), "delayActivation");
}

engine::Task DecorScroll::RevealTask(int32_t first) {
  co_await engine::WaitForSeconds(kRevealDelay);
  // A group that would run past the last button shows only the buttons that exist.
  const auto count = static_cast<int32_t>(allButtons.size());
  // With 8 buttons in groups of 3 and first = 6, begin is 6 and end is 8, so two buttons show. The
  // clamp also turns a negative first into 0.
  const int32_t begin = std::clamp(first, 0, count);
  const int32_t end = std::min(count, begin + std::max(buttonShowCount, 0));
  for (int32_t i = begin; i < end; ++i) {
    DecorScrollButton* b = allButtons[static_cast<size_t>(i)].Get();
    if (!b) continue;
    engine::RectTransform* rect = b->GetComponent<engine::RectTransform>();
    if (rect && buttonSpacing != 0) {
      // Offsets are centred on zero: three buttons get -1, 0 and 1, two get -0.5 and 0.5. With a
      // spacing of 200, three buttons stand at x = -200, 0 and 200.
      const float slot = static_cast<float>(i - begin) - static_cast<float>(end - begin - 1) * 0.5f;
      rect->anchoredPosition.x = slot * buttonSpacing;
    }
    b->gameObject().SetActive(true);
  }
  // The whole group is already active here; this second pass only staggers the clips. The
  // positions stay valid across the waits because allButtons is rebuilt only in OnEnable, which
  // then stops this task through RevealGroup.
  for (int32_t i = begin; i < end; ++i) {
    if (DecorScrollButton* b = allButtons[static_cast<size_t>(i)].Get()) b->AnimShow();
    co_await engine::WaitForSeconds(kShowInterval);
  }
  delayActivationTask = {};
}

void DecorScroll::ChangeButtons(bool isNext) {
  currentTypeIndex += isNext ? buttonShowCount : -buttonShowCount;
  // Going back from 0 with 9 buttons in groups of 3 gives -3 + 9 = 6, the start of the last group.
  // Going forward needs no wrap here, since FirstShownIndex does it.
  if (currentTypeIndex < 0) currentTypeIndex += static_cast<int32_t>(allButtons.size());
  RevealGroup();
}

void DecorScroll::OnSelected(DecorPack* pack) {
  if (!pack) return;
  for (const engine::Ref<DecorScrollButton>& button : allButtons) {
    DecorScrollButton* b = button.Get();
    const DecorPack* own = b ? b->decorPack.Get() : nullptr;
    // Refreshes each button of the kind, not just the tapped one, and hands them the chosen pack
    // so they can tell which variant it was.
    if (own && own->itemName == pack->itemName) b->RefreshOnTypeSelection(pack);
  }
  if (gameObject().activeInHierarchy()) StartTask(PlayChangeButtons(), "changeButtonAnims");
}

engine::Task DecorScroll::PlayChangeButtons() {
  co_await engine::WaitForSeconds(kChangeButtonDelay);
  for (const engine::Ref<engine::Animation>& clips : changeButtonAnims)
    if (engine::Animation* a = clips.Get()) a->Play();
}

void DecorScroll::OnGet(DecorPack* pack) {
  // The panel moves on before the event is raised, so listeners run when the next group's reveal
  // has already been requested.
  ChangeButtons(true);
  OnGetEvent.Invoke(pack);
}

void DecorScroll::ReportGroupErrors(const DecorRoom& room) const {
  const size_t count = allButtons.size();
  // At least 1, so the remainder below is defined and the loop over groups advances.
  const auto group = static_cast<size_t>(std::max(buttonShowCount, 1));
  // 8 choices in groups of 3 leave a remainder of 2 and are reported; the check of kinds is then
  // skipped, as it relies on full groups.
  if (count == 0 || count % group != 0) {
    engine::log::Error(
        "decor: DecorRoom '{0}': choiceList has {1} choices, not a whole number of groups of {2} "
        "(DecorScroll '{3}')",
        room.Name(), count, group, Name());
    return;
  }
  for (size_t start = 0; start < count; start += group) {
    const DecorScrollButton* first = allButtons[start].Get();
    const DecorPack* kind = first ? first->decorPack.Get() : nullptr;
    // Each group is compared with its own first button. If that one has no pack the group is
    // passed over, while a later button without a pack is reported like one of another kind. The
    // first mismatch ends the check.
    for (size_t i = start + 1; kind && i < start + group; ++i) {
      const DecorScrollButton* b = allButtons[i].Get();
      const DecorPack* pack = b ? b->decorPack.Get() : nullptr;
      if (pack && pack->itemName == kind->itemName) continue;
      engine::log::Error(
          "decor: DecorRoom '{0}': choiceList[{1}] is not of kind \"{2}\" like the rest of its "
          "group",
          room.Name(), i, kind->itemName);
      return;
    }
  }
}
