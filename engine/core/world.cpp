/*
 * Ties the object registry, activation, destruction, tasks, timed calls and systems into one World
 * and drives them frame by frame. Creation goes through the registry or the copier, then a new
 * subtree stamp, then activation; destruction stamps first, because the object may not outlive the
 * call. Step advances the clock before anything reads it, then runs fixed steps, updates,
 * rendering and end-of-frame work in a fixed order. Constructing a World makes it the current one,
 * and destroying the current one brings back its predecessor.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cassert>

#include "engine/log/log.h"

namespace engine {

World* World::current_ = nullptr;

World::World() {
  previous_ = current_;
  current_ = this;
}

World::~World() {
  // Tear everything down with its destruction calls, roots last-created first.
  while (!objects_.roots().empty())
    destruction_.ObjectNow(objects_.roots().back()->gameObject());
  objects_.Compact();
  if (current_ == this) current_ = previous_;
}

World& World::Current() {
  assert(current_ && "no World exists");
  return *current_;
}

World* World::CurrentOrNull() {
  return current_;
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject* World::NewObject(std::string name, Transform* parent, bool isTemplate) {
  GameObject* go = objects_.Create(*this, std::move(name), parent, isTemplate);
  go->transform().SubtreeChanged();
  return go;
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
  // A child created under a template becomes a template itself.
  const bool underTemplate = parent && parent->gameObject().isTemplate();
  GameObject* go = NewObject(std::move(name), parent, underTemplate);
  activation_.Refresh(*go, parent ? parent->gameObject().activeInHierarchy() : true);
  return go;
}

// Skips the activation Refresh that CreateGameObject does, so nothing here wakes the new object.
GameObject* World::CreateTemplate(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, true);
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
  GameObject* root = copier_.Copy(original, parent);
  root->transform().SubtreeChanged();
  activation_.Refresh(*root, parent ? parent->gameObject().activeInHierarchy() : true);
  return root;
}

void World::OnComponentAdded(Component& c) {
  // The sequence number breaks execution-order ties, so it is set before activation sees the
  // component.
  c.sequence_ = objects_.NextSequence();
  c.transform().SubtreeChanged();
  activation_.ComponentAdded(c);
}

void World::OnFrameIdleChanged(Component& c) {
  lists_.Refresh(c);
}

void World::OnEnabledChanged(Component& c) {
  c.transform().SubtreeChanged();
  activation_.EnabledChanged(c);
}

void World::OnActiveChanged(GameObject& object) {
  Transform* parent = object.transform().parent();
  // Read before Refresh, which may change it; tasks are stopped only on a real change from active
  // to inactive.
  const bool wasActive = object.activeInHierarchy();
  object.transform().SubtreeChanged();
  activation_.Refresh(object, parent ? parent->gameObject().activeInHierarchy() : true);
  if (wasActive && !object.activeInHierarchy()) tasks_.StopInactiveOwners();
}

// Null, or an object that is neither a GameObject nor a Component, such as a data asset, has no
// subtree to stamp and is passed over.
void World::SubtreeChanged(Object* object) {
  if (auto* go = ObjectCast<GameObject>(object)) {
    go->transform().SubtreeChanged();
  } else if (auto* c = ObjectCast<Component>(object)) {
    c->transform().SubtreeChanged();
  }
}

void World::Destroy(Object* object) {
  SubtreeChanged(object);
  destruction_.Queue(object);
}

void World::DestroyImmediate(Object* object) {
  SubtreeChanged(object);
  destruction_.Now(object);
}

void World::ObjectGone(GameObject& object) {
  object.transform().SubtreeChanged();
  for (size_t i = 0; i < systems_.size(); ++i)
    systems_[i].system->OnObjectDestroyed(object);
}

void World::DontDestroyOnLoad(GameObject& object) {
  // Only the root is marked, since UnloadScene looks at the scene of roots; keeping a child
  // therefore keeps its whole tree.
  object.transform().root()->gameObject().scene_ = kKeptScene;
}

GameObject* World::Find(std::string_view name, bool includeInactive) const {
  const size_t slash = name.find('/');
  if (slash == std::string_view::npos) {
    if (!includeInactive) return objects_.Find(name);
    GameObject* found = nullptr;
    objects_.ForEach(
        [&](GameObject& go) {
          // ForEach has no early exit here, so the test on found keeps the first match in creation
          // order.
          if (!found && go.Name() == name) found = &go;
        },
        true);
    return found;
  }
  // "Room/Door/Handle" looks for a root named "Room", then passes "Door/Handle" to
  // Transform::Find.
  const std::string_view first = name.substr(0, slash);
  for (const Transform* root : objects_.roots()) {
    const GameObject& top = root->gameObject();
    if (top.isTemplate() || top.destroying() || top.Name() != first) continue;
    Transform* t = root->Find(name.substr(slash + 1));
    if (!t) return nullptr;  // names resolve to their first match, as references do
    GameObject& go = t->gameObject();
    // An inactive match ends the search with nullptr; later roots of the same name are not tried.
    return includeInactive || go.activeInHierarchy() ? &go : nullptr;
  }
  return nullptr;
}

void World::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
  objects_.ForEach(fn, includeInactive);
}

// ---------------------------------------------------------------------------------------------
// Scenes

SceneId World::CreateScene(std::string name) {
  return objects_.CreateScene(std::move(name));
}

void World::SetActiveScene(SceneId scene) {
  objects_.SetActiveScene(scene);
}

const std::string& World::SceneName(SceneId scene) const {
  return objects_.SceneName(scene);
}

std::vector<SceneInfo> World::LoadedScenes() const {
  return objects_.scenes();
}

void World::UnloadScene(SceneId scene) {
  auto& roots = objects_.roots();
  for (;;) {
    // Searched afresh from the back on each pass, because destroying a tree changes the root list
    // and would invalidate a held iterator.
    auto it = std::find_if(roots.rbegin(), roots.rend(),
                           [&](Transform* t) { return t->gameObject().scene_ == scene; });
    if (it == roots.rend()) break;
    destruction_.ObjectNow((*it)->gameObject());
  }
  objects_.RemoveScene(scene);
}

std::vector<GameObject*> World::RootObjects(SceneId scene) const {
  return objects_.RootObjects(scene);
}

// ---------------------------------------------------------------------------------------------
// Frame: the one place that fixes the frame order (see world.h).

void World::Step(float frameSeconds) {
  const float unscaled = std::max(0.0f, frameSeconds);
  time_.unscaledDeltaTime = unscaled;
  // The cap applies before the scale: with a maximum of 0.1 and a timeScale of 0.5, a 0.3 s frame
  // gives deltaTime 0.05, while unscaledDeltaTime stays 0.3.
  time_.deltaTime = std::min(unscaled, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += unscaled;
  ++time_.frameCount;
  tasks_.SetClock(time_.frameCount, time_.time);

  for (size_t i = 0; i < systems_.size(); ++i)
    systems_[i].system->BeginFrame();
  RunFixedSteps();
  // Flushed again after the fixed steps, so that starts they left pending come before Update, even
  // in a frame with no fixed step.
  activation_.FlushStarts();
  lists_.Run(FrameLists::kUpdate);
  tasks_.ResumeFrameWaits();
  calls_.RunDue(time_.time, time_.frameCount);
  lists_.Run(FrameLists::kLateUpdate);
  for (size_t i = 0; i < systems_.size(); ++i)
    systems_[i].system->Render();
  tasks_.ResumeEndOfFrame();
  destruction_.Flush();
  calls_.RunEndOfFrame();
  // The second flush takes what the end-of-frame calls queued; otherwise it would wait until the
  // next frame.
  destruction_.Flush();
}

void World::RunFixedSteps() {
  // A step of zero or less would never drain the accumulator, and the loop below would not end.
  if (time_.fixedDeltaTime <= 0) return;
  fixedAccumulator_ += time_.deltaTime;
  // The remainder carries over: with a step of 0.02, a deltaTime of 0.05 runs two steps and leaves
  // 0.01. The small tolerance keeps rounding error from delaying a step that is due.
  while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    activation_.FlushStarts();
    // Fixed-step code reads deltaTime as the fixed step; the frame's value is put back after each
    // step, so FlushStarts and the later phases see the frame's own.
    const float frameDelta = time_.deltaTime;
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    lists_.Run(FrameLists::kFixedUpdate);
    for (size_t i = 0; i < systems_.size(); ++i)
      systems_[i].system->FixedStep(time_.fixedDeltaTime);
    time_.fixedTime += time_.fixedDeltaTime;
    time_.deltaTime = frameDelta;
    time_.inFixedStep = false;
  }
}

void World::Run(int frames, float frameSeconds) {
  for (int i = 0; i < frames; ++i)
    Step(frameSeconds);
}

void World::AtEndOfFrame(std::function<void()> action) {
  calls_.AtEndOfFrame(std::move(action));
}

void World::ScheduleCall(Component& component, const OperationInfo& operation, float seconds) {
  // The due time is in scaled game time: at time 10, a delay of 2 falls due at 12, and a timeScale
  // of 0 holds it back.
  calls_.Schedule(component, operation, time_.time + seconds, time_.frameCount);
}

void World::CancelCalls(const Component& component, std::string_view operation) {
  calls_.Cancel(component, operation);
}

void World::SendApplicationPause(bool paused) {
  ForEachObject(
      [&](GameObject& go) {
        for (size_t i = 0; i < go.components_.size(); ++i)
          if (go.components_[i]->awoken_) go.components_[i]->OnApplicationPause(paused);
      },
      false);
}

void World::SendApplicationQuit() {
  // Unlike the pause message, this also reaches inactive objects, though still only components
  // that have been awoken.
  ForEachObject(
      [&](GameObject& go) {
        for (size_t i = 0; i < go.components_.size(); ++i)
          if (go.components_[i]->awoken_) go.components_[i]->OnApplicationQuit();
      },
      true);
}

}  // namespace engine
