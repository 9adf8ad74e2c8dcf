/*
 * Stamps out choice buttons from a template, reports taps through two events and shows which
 * choice is current. Create ties each copy to its pack, and the tap handlers later pass that
 * stored pack to the subscribers. RefreshOnTypeSelection is driven from outside: it swaps the
 * background and schedules a delayed bounce. The handle getButtonAnimTask links it to
 * BounceGetButton, so at most one bounce is pending per button.
 */
#include "game/decor/decor_scroll_button.h"

#include "engine/anim/animation.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/ui_components.h"
#include "game/decor/decor_pack.h"

BH_REFLECT(DecorScrollButton) {
  return engine::TypeBuilder<DecorScrollButton>("DecorScrollButton")
      .Field<&DecorScrollButton::iconImage>("iconImage")
      .Field<&DecorScrollButton::getButtonAnim>("getButtonAnim")
      .Field<&DecorScrollButton::checkMark>("checkMark")
      .Field<&DecorScrollButton::decorPack>("decorPack")
      .Field<&DecorScrollButton::anim>("anim")
      .Field<&DecorScrollButton::buttonImage>("buttonImage")
      .Field<&DecorScrollButton::buttonColor_typeNotSelected>("buttonColor_typeNotSelected")
      .Field<&DecorScrollButton::buttonSprite_notSelected>("buttonSprite_notSelected")
      .Field<&DecorScrollButton::buttonSprite_selected>("buttonSprite_selected")
      .Operation("Button_Show", &DecorScrollButton::Button_Show)
      .Operation("Button_Get", &DecorScrollButton::Button_Get)
      .Operation("AnimShow", &DecorScrollButton::AnimShow)
      .Build();
}

DecorScrollButton* DecorScrollButton::Create(DecorPack* pack, engine::Transform* parent) const {
  // The template itself stays unchanged: every edit below goes to the copy, while the colour is
  // read from the template.
  DecorScrollButton* copy = world().Instantiate(*this, parent);
  if (!copy) return nullptr;
  if (engine::GameObject* mark = copy->checkMark.Get()) mark->SetActive(false);
  if (engine::Image* icon = copy->iconImage.Get()) icon->sprite = pack ? pack->icon : "";
  copy->decorPack = pack;
  // The handler is bound to the copy, so a tap reports the copy's pack and not the template's.
  if (engine::Button* button = copy->GetComponent<engine::Button>())
    button->OnClickEvent.Add(copy, &DecorScrollButton::Button_Show);
  if (engine::Image* background = copy->buttonImage.Get())
    background->color = buttonColor_typeNotSelected;
  return copy;
}

void DecorScrollButton::Button_Show() {
  OnPackSelected.Invoke(decorPack.Get());
}

void DecorScrollButton::Button_Get() {
  // Read once before the events, so both receive the same pack even if a subscriber changes
  // decorPack.
  DecorPack* pack = decorPack.Get();
  OnPackSelected.Invoke(pack);
  OnGetButton.Invoke(pack);
  if (engine::Animation* clips = anim.Get()) clips->Play("DecorScrollButton_Selection");
}

void DecorScrollButton::RefreshOnTypeSelection(DecorPack* pack) {
  const DecorPack* own = decorPack.Get();
  // Packs are matched by itemIndex, not by identity, so two different packs numbered 2 both count
  // as the same choice. A null on either side leaves the button unmarked.
  const bool marked = own && pack && own->itemIndex == pack->itemIndex;
  if (engine::Image* background = buttonImage.Get())
    background->sprite = marked ? buttonSprite_selected : buttonSprite_notSelected;
  // A bounce still waiting from an earlier mark is cancelled first; otherwise it would play on a
  // button that has since lost its mark, or play twice.
  if (getButtonAnimTask) StopTask(getButtonAnimTask);
  getButtonAnimTask = {};
  // A button hidden in the hierarchy still gets its sprite, but no bounce is scheduled for it.
  if (marked && gameObject().activeInHierarchy())
    getButtonAnimTask = StartTask(BounceGetButton(), "getButtonAnim");
}

engine::Task DecorScrollButton::BounceGetButton() {
  co_await engine::WaitForSeconds(kBounceDelay);
  // The wait is over, so the handle is emptied here and a later refresh has nothing to stop.
  getButtonAnimTask = {};
  if (engine::Animation* clips = getButtonAnim.Get()) clips->Play("BuildingCreate_bounce");
}

void DecorScrollButton::AnimShow() {
  if (engine::Animation* clips = anim.Get()) clips->Play("DecorScrollButton_Show");
}
