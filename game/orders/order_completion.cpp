#include "game/orders/order_completion.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "game/decor/ui_manager.h"
#include "game/shell/game_sounds.h"
#include "game/shell/setting.h"
#include "game/shell/stored_flags.h"
#include "game/vehicle/player_manager.h"

namespace {

// Every completion handler in the object's tree, hidden ones included.
template <class F>
void ForEachHandlerIn(engine::GameObject& root, F&& visit) {
  for (OrderCompletion* handler : root.GetComponentsInChildren<OrderCompletion>(true))
    visit(*handler);
}

}  // namespace

BH_REFLECT(OrderCompletion) {
  return engine::TypeBuilder<OrderCompletion>("OrderCompletion")
      .Required<&OrderCompletion::orderManager>("orderManager")
      .Field<&OrderCompletion::completeParticle>("completeParticle")
      .Field<&OrderCompletion::nextBuildings>("nextBuildings")
      .Field<&OrderCompletion::focusCamera>("focusCamera")
      .Field<&OrderCompletion::ordersToComplete>("ordersToComplete")
      .Build();
}

void OrderCompletion::Awake() {
  if (OrderManager* manager = orderManager.Get())
    manager->OnOrderCompletedEvent.Add(this, &OrderCompletion::OnOrderCompletion);
  // Reported here because the lock and unlock walks skip empty entries without a word.
  for (size_t i = 0; i < nextBuildings.size(); ++i)
    if (!nextBuildings[i])
      engine::log::Error("orders: {0}: {1}.nextBuildings entry {2} names no object", Where(),
                         Type().name, i);
}

void OrderCompletion::Start() {
  OnOrderShowEvent.Invoke();
}

void OrderCompletion::OnEnable() {
  // The focus view plays when a completion unlocks the site, not at every start.
  if (!focusOnShow_ || isCompleted() || !PlayerManager::instance) return;
  if (UIManager* ui = UIManager::instance.Get(); ui && ui->IsDecorStartMenuActive()) return;
  focusTask_ = StartTask(FocuCameraDelay(), "FocuCameraDelay");
}

void OrderCompletion::OnDisable() {
  // The focus view belongs to this site: hidden with it, so it never stays on screen.
  if (engine::GameObject* view = focusCamera.Get(); view && IsTaskRunning(focusTask_))
    view->SetActive(false);
  // A completed site that hid itself keeps its successors; one hidden from above (its own
  // object still switched on) is locked with everything after it.
  if (!isCompleted() || gameObject().activeSelf()) LockSuccessors();
}

void OrderCompletion::OnOrderCompletion() {
  completedNow_ = true;
  OrderManager* manager = orderManager.Get();
  // The manager still holds the finished order's level: the count of orders finished.
  if (manager && manager->OrderLevel() < ordersToComplete) {
    StartTask(ShowNextOrder(), "ShowNextOrder");
    return;
  }
  completionTask_ = StartTask(CompletionAction(manager ? manager->CurrentOrderInfo() : nullptr),
                              "CompletionAction");
}

engine::Task OrderCompletion::ShowNextOrder() {
  // As a completion waits before its unlock: the last items land on the panel first, then it
  // is built again for the next order.
  co_await engine::NextFrame();
  co_await engine::WaitForSeconds(2.0f);
  OnOrderShowEvent.Invoke();
}

// Ends after one frame; it neither sets the completed flag nor unlocks successors.
engine::Task OrderCompletion::CompletionAction(OrderInfo* /*order*/) {
  co_await engine::NextFrame();
}

// A site without a manager counts as not completed. The setter must build the same key: saveKey
// "mill" is stored under "mill_isCompleted", and changing the suffix would lose existing progress.
bool OrderCompletion::isCompleted() const {
  const OrderManager* manager = orderManager.Get();
  return manager && StoredFlags::GetBool(manager->saveKey + "_isCompleted", false);
}

// Only stores the flag; successors are not touched, and without a manager the value is dropped.
void OrderCompletion::isCompleted(bool value) {
  if (const OrderManager* manager = orderManager.Get())
    StoredFlags::SetBool(manager->saveKey + "_isCompleted", value);
}

void OrderCompletion::LockSuccessors() {
  // If the chain leads back here, as in A to B to A, the second visit returns at once instead of
  // recursing forever.
  if (visiting_) return;
  visiting_ = true;
  for (const engine::Ref<engine::GameObject>& next : nextBuildings) {
    engine::GameObject* site = next.Get();
    if (site == nullptr) continue;
    site->SetActive(false);
    // Visits hidden handlers too, so the lock reaches past sites that were already switched off.
    ForEachHandlerIn(*site, [](OrderCompletion& handler) { handler.LockSuccessors(); });
  }
  visiting_ = false;
}

void OrderCompletion::UnlockSuccessors() {
  if (visiting_) return;
  visiting_ = true;
  const bool outer = focusOnShow_;
  for (const engine::Ref<engine::GameObject>& next : nextBuildings) {
    engine::GameObject* site = next.Get();
    if (site == nullptr) continue;
    // Off and on again, so that every unlocked site passes through its show hook.
    focusOnShow_ = completedNow_;
    site->SetActive(false);
    site->SetActive(true);
    ForEachHandlerIn(*site, [](OrderCompletion& handler) {
      if (handler.isCompleted()) handler.UnlockSuccessors();
    });
  }
  focusOnShow_ = outer;
  visiting_ = false;
}

void OrderCompletion::PlayCompleteParticle() {
  GameSoundPlayer::Play(SoundType::complete);
  Setting::Vibrate(Setting::kBuildingCompletedPulse);
  engine::ParticleSystem* particle = completeParticle.Get();
  if (particle == nullptr) return;
  particle->gameObject().SetActive(true);
  particle->Play();
}

// Adds the parent's name to tell equally named handlers apart in the log, as in "Mill/Handler"; a
// root object gives just its own name.
std::string OrderCompletion::Where() const {
  const engine::Transform* parent = transform().parent();
  if (parent == nullptr) return gameObject().Name();
  return parent->gameObject().Name() + "/" + gameObject().Name();
}

// The view comes on 1 second after the start and goes off at 3 seconds. Without a focus camera the
// task ends after the first wait.
engine::Task OrderCompletion::FocuCameraDelay() {
  co_await engine::WaitForSeconds(1.0f);
  engine::GameObject* view = focusCamera.Get();
  if (view == nullptr) co_return;
  view->SetActive(true);
  co_await engine::WaitForSeconds(2.0f);
  view->SetActive(false);
}
