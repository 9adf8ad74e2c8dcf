#include "game/shell/camera_manager.h"

#include <algorithm>

#include "engine/log/log.h"

void CameraManager::Awake() {
  if (!instance) instance = this;
  camTransfrom = &transform();
}

void CameraManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

engine::Transform* CameraManager::CurrentTarget() const {
  // A destroyed target is skipped, so the rig falls back to the one below it.
  for (auto it = targetList.rbegin(); it != targetList.rend(); ++it)
    if (*it) return it->Get();
  return nullptr;
}

void CameraManager::LateUpdate() {
  engine::Transform* cam = camTransfrom.Get();
  if (!cam) return;
  const engine::Transform* target = CurrentTarget();
  if (!target) return;  // chasing its own position: it stands still
  const float k = std::clamp(chaseLerpSpeed, 0.0f, 1.0f);
  const engine::Vector3 position = cam->position();
  cam->SetPosition(position + (target->position() - position) * k);
}

void CameraManager::FocusSet(engine::Transform* targetTransform, float duration) {
  targetList.push_back(targetTransform);
  // Each focus has its own timer; an earlier one ending also ends later focuses.
  StartTask(FocusTimer(duration), "focus");
}

engine::Task CameraManager::FocusTimer(float duration) {
  co_await engine::WaitForSeconds(duration);
  RemoveFocusTargets();
}

void CameraManager::RemoveFocusTargets() {
  if (targetList.size() > 1) targetList.resize(1);
}

void CameraFocus::Start() {
  CameraManager* manager = CameraManager::instance.Get();
  if (!manager) {
    engine::log::Error("camera: CameraFocus on '{0}' found no CameraManager", gameObject().Name());
    return;
  }
  if (!target) {
    engine::log::Error("camera: CameraFocus on '{0}' has no target", gameObject().Name());
    return;
  }
  manager->FocusSet(target.Get(), duration);
}

// After every update, so the rig sees where the target ended the frame.
BH_REFLECT(CameraManager) {
  return engine::TypeBuilder<CameraManager>("CameraManager")
      .Field<&CameraManager::chaseLerpSpeed>("chaseLerpSpeed")
      .Order(100)
      .Build();
}

BH_REFLECT(CameraFocus) {
  return engine::TypeBuilder<CameraFocus>("CameraFocus")
      .Field<&CameraFocus::target>("target")
      .Field<&CameraFocus::duration>("duration")
      .Build();
}
