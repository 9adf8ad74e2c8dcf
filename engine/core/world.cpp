#include "engine/core/world.h"

#include <algorithm>
#include <cassert>

#include "engine/log/log.h"

namespace engine {

World* World::current_ = nullptr;

namespace {
constexpr double kTimeEpsilon = 1e-6;

bool RunsBefore(const Component* a, const Component* b, uint64_t sa, uint64_t sb) {
  int oa = a->Type().executionOrder, ob = b->Type().executionOrder;
  return oa != ob ? oa < ob : sa < sb;
}
}  // namespace

World::World() {
  previous_ = current_;
  current_ = this;
  scenes_.push_back({kKeptScene, "DontDestroyOnLoad"});
  scenes_.push_back({1, "Main"});
}

World::~World() {
  // Tear everything down with its destruction calls, roots last-created first.
  while (!roots_.empty())
    DestroyNow(roots_.back()->gameObject());
  objects_.clear();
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
  auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), isTemplate));
  GameObject* go = object.get();
  auto transform = std::make_unique<Transform>();
  transform->gameObject_ = go;
  transform->sequence_ = nextSequence_++;
  go->transform_ = transform.get();
  go->components_.push_back(std::move(transform));
  go->index_ = objects_.size();
  objects_.push_back(std::move(object));
  Attach(*go, parent);
  return go;
}

void World::Attach(GameObject& object, Transform* parent) {
  Transform& t = object.transform();
  t.parent_ = parent;
  if (parent) {
    parent->children_.push_back(&t);
  } else {
    roots_.push_back(&t);
    object.scene_ = activeScene_;
  }
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
  bool underTemplate = parent && parent->gameObject().isTemplate();
  GameObject* go = NewObject(std::move(name), parent, underTemplate);
  RefreshActive(*go, parent ? parent->gameObject().activeInHierarchy() : true);
  return go;
}

GameObject* World::CreateTemplate(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, true);
}

void World::OnComponentAdded(Component& c) {
  c.sequence_ = nextSequence_++;
  if (!c.gameObject().activeInHierarchy()) return;
  if (wakeHolds_ > 0) {
    waking_.push_back({&c, c.Type().executionOrder, c.sequence_});
  } else {
    Activate(c);
  }
}

void World::OnEnabledChanged(Component& c) {
  if (!c.gameObject().activeInHierarchy() || c.destroyQueued_) return;
  if (c.enabled()) {
    Activate(c);
  } else {
    Deactivate(c);
  }
}

void World::OnActiveChanged(GameObject& object) {
  Transform* parent = object.transform().parent();
  bool wasActive = object.activeInHierarchy();
  RefreshActive(object, parent ? parent->gameObject().activeInHierarchy() : true);
  if (wasActive && !object.activeInHierarchy()) tasks_.StopInactiveOwners();
}

void World::RefreshActive(GameObject& object, bool parentActive) {
  const bool now = !object.isTemplate_ && object.activeSelf_ && parentActive;
  if (now == object.activeInHierarchy_) return;
  if (now) {
    const size_t first = waking_.size();
    CollectWaking(object);
    if (wakeHolds_ == 0) WakeFrom(first);
    return;
  }
  object.activeInHierarchy_ = false;
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (!c.destroyQueued_) Deactivate(c);
    if (object.activeInHierarchy_) return;  // a hook flipped it again
  }
  std::vector<Transform*> children = object.transform().children_;
  for (Transform* child : children)
    RefreshActive(child->gameObject(), object.activeInHierarchy_);
}

void World::CollectWaking(GameObject& object) {
  object.activeInHierarchy_ = true;
  for (const auto& c : object.components_)
    if (!c->destroyQueued_) waking_.push_back({c.get(), c->Type().executionOrder, c->sequence_});
  for (Transform* child : object.transform().children_) {
    GameObject& go = child->gameObject();
    if (!go.isTemplate_ && go.activeSelf_ && !go.activeInHierarchy_) CollectWaking(go);
  }
}

void World::WakeFrom(size_t first) {
  // Lower execution orders wake first, then creation order (file order for scenes and
  // templates), whatever the hierarchy. Hooks may activate more objects: those wake at once,
  // in a group of their own appended after this one.
  std::stable_sort(waking_.begin() + static_cast<std::ptrdiff_t>(first), waking_.end(),
                   [](const Waking& a, const Waking& b) {
                     return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
                   });
  const size_t end = waking_.size();
  for (size_t i = first; i < end; ++i) {
    Component* c = waking_[i].component.Get();
    if (!c || c->destroyQueued_ || !c->gameObject().activeInHierarchy()) continue;
    Activate(*c);
  }
  waking_.resize(first);
}

void World::HoldWaking() {
  if (wakeHolds_++ == 0) heldFrom_ = waking_.size();
}

void World::ReleaseWaking() {
  assert(wakeHolds_ > 0);
  if (--wakeHolds_ == 0) WakeFrom(heldFrom_);
}

void World::Activate(Component& c) {
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  if (c.destroyQueued_ || !c.gameObject().activeInHierarchy()) return;
  if (c.enabled_ && !c.enableCalled_) {
    c.enableCalled_ = true;
    c.OnEnable();
    if (!c.started_) QueueStart(c);
  }
}

void World::Deactivate(Component& c) {
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  c.OnDisable();
}

void World::QueueStart(Component& c) {
  if (c.startQueued_) return;
  c.startQueued_ = true;
  pendingStarts_.push_back(&c);
}

void World::FlushStarts() {
  while (!pendingStarts_.empty()) {
    startBatch_.swap(pendingStarts_);
    pendingStarts_.clear();
    std::stable_sort(startBatch_.begin(), startBatch_.end(), [](Component* a, Component* b) {
      return RunsBefore(a, b, a->sequence_, b->sequence_);
    });
    for (size_t i = 0; i < startBatch_.size(); ++i) {
      Component* c = startBatch_[i];
      if (!c) continue;  // destroyed by an earlier Start
      c->startQueued_ = false;
      if (c->started_ || c->destroyQueued_ || !c->enableCalled_) continue;
      c->started_ = true;
      const TypeInfo& type = c->Type();
      if (type.hasUpdate) AddToList(kUpdate, *c);
      if (type.hasLateUpdate) AddToList(kLateUpdate, *c);
      if (type.hasFixedUpdate) AddToList(kFixedUpdate, *c);
      c->inLists_ = type.hasUpdate || type.hasLateUpdate || type.hasFixedUpdate;
      listsUnsorted_ = listsUnsorted_ || c->inLists_;
      c->Start();
    }
    startBatch_.clear();
  }
}

void World::AddToList(ListKind kind, Component& c) {
  c.listIndex_[kind] = static_cast<uint32_t>(lists_[kind].size());
  lists_[kind].push_back(&c);
}

void World::SortLists() {
  if (iterating_ > 0) return;
  const bool changed = listsHaveHoles_ || listsUnsorted_;
  if (listsHaveHoles_) {
    for (auto& list : lists_)
      std::erase(list, nullptr);
    listsHaveHoles_ = false;
  }
  if (listsUnsorted_) {
    for (auto& list : lists_)
      std::stable_sort(list.begin(), list.end(), [](Component* a, Component* b) {
        return RunsBefore(a, b, a->sequence_, b->sequence_);
      });
    listsUnsorted_ = false;
  }
  if (changed)
    for (int kind = 0; kind < kListCount; ++kind)
      for (size_t i = 0; i < lists_[kind].size(); ++i)
        lists_[kind][i]->listIndex_[kind] = static_cast<uint32_t>(i);
}

void World::RunList(ListKind kind) {
  SortLists();
  ++iterating_;
  std::vector<Component*>& list = lists_[kind];
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || !c->enableCalled_) continue;
    switch (kind) {
      case kUpdate:
        c->Update();
        break;
      case kLateUpdate:
        c->LateUpdate();
        break;
      case kFixedUpdate:
        c->FixedUpdate();
        break;
      default:
        break;
    }
  }
  --iterating_;
}

// ---------------------------------------------------------------------------------------------
// Instantiate

namespace {
class SortedMapper final : public RefMapper {
 public:
  explicit SortedMapper(std::vector<std::pair<ObjectId, ObjectId>>& pairs) : pairs_(pairs) {
    std::sort(pairs_.begin(), pairs_.end(),
              [](const auto& a, const auto& b) { return a.first.index < b.first.index; });
  }
  ObjectId Map(ObjectId id) const override {
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), id.index,
                               [](const auto& p, uint32_t index) { return p.first.index < index; });
    if (it != pairs_.end() && it->first == id) return it->second;
    return id;
  }

 private:
  std::vector<std::pair<ObjectId, ObjectId>>& pairs_;
};
}  // namespace

GameObject* World::CloneTree(const GameObject& original, Transform* parent,
                             std::vector<std::pair<ObjectId, ObjectId>>& map,
                             std::vector<GameObject*>& made) {
  bool underTemplate = parent && parent->gameObject().isTemplate();
  GameObject* copy = NewObject(original.name_, parent, underTemplate);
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
    cc->sequence_ = nextSequence_++;
    copy->components_.emplace_back(cc);
    map.emplace_back(oc.Id(), cc->Id());
  }
  std::vector<Transform*> children = ot.children_;
  for (Transform* child : children)
    CloneTree(child->gameObject(), &ct, map, made);
  return copy;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
  std::vector<std::pair<ObjectId, ObjectId>> map;
  std::vector<GameObject*> made;
  GameObject* root = CloneTree(original, parent, map, made);
  SortedMapper mapper(map);
  for (GameObject* go : made)
    for (size_t i = 1; i < go->components_.size(); ++i) {
      Component& c = *go->components_[i];
      c.Type().RemapRefs(c, mapper);
    }
  RefreshActive(*root, parent ? parent->gameObject().activeInHierarchy() : true);
  return root;
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::Destroy(Object* object) {
  if (!object) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    if (go->destroyQueued_) return;
    go->destroyQueued_ = true;
    pendingDestroy_.push_back(go->Id());
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(c)) {
      log::Error("scene: a Transform cannot be destroyed; destroy {0} instead", c->Name());
      return;
    }
    if (c->destroyQueued_) return;
    c->destroyQueued_ = true;
    pendingDestroy_.push_back(c->Id());
  } else {
    log::Error("scene: only objects and components can be destroyed");
  }
}

void World::DestroyImmediate(Object* object) {
  if (!object) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    DestroyNow(*go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(c)) {
      log::Error("scene: a Transform cannot be destroyed; destroy {0} instead", c->Name());
      return;
    }
    DestroyComponentNow(*c);
  }
}

void World::FlushDestroyed() {
  while (!pendingDestroy_.empty()) {
    std::vector<ObjectId> batch;
    batch.swap(pendingDestroy_);
    for (ObjectId id : batch) {
      Object* o = registry::Lookup(id);
      if (!o) continue;  // went with a destroyed parent
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        DestroyNow(*go);
      } else {
        DestroyComponentNow(*static_cast<Component*>(o));
      }
    }
  }
  // Close the holes left in the object list.
  if (iterating_ == 0 && objectsHaveHoles_) {
    objectsHaveHoles_ = false;
    std::erase(objects_, nullptr);
    for (size_t i = 0; i < objects_.size(); ++i)
      objects_[i]->index_ = i;
  }
}

void World::CollectSubtree(GameObject& object, std::vector<GameObject*>& out) {
  out.push_back(&object);
  for (Transform* child : object.transform().children_)
    CollectSubtree(child->gameObject(), out);
}

void World::Forget(Component& c) {
  if (c.inLists_) {
    // Each list remembers where the component sits, so leaving costs nothing per entry.
    for (int kind = 0; kind < kListCount; ++kind) {
      auto& list = lists_[kind];
      const uint32_t i = c.listIndex_[kind];
      if (i < list.size() && list[i] == &c) list[i] = nullptr;
    }
    listsHaveHoles_ = true;
    c.inLists_ = false;
  }
  if (c.startQueued_) {
    std::erase(pendingStarts_, &c);
    for (auto& entry : startBatch_)
      if (entry == &c) entry = nullptr;
    c.startQueued_ = false;
  }
  tasks_.StopAll(c);
}

void World::DestroyComponentNow(Component& c) {
  GameObject& go = c.gameObject();
  c.destroyQueued_ = true;
  Deactivate(c);
  if (c.awoken_) c.OnDestroy();
  Forget(c);
  auto it = std::find_if(go.components_.begin(), go.components_.end(),
                         [&](const auto& p) { return p.get() == &c; });
  if (it != go.components_.end()) go.components_.erase(it);
  SortLists();
}

void World::DestroyNow(GameObject& object) {
  std::vector<GameObject*> subtree;
  CollectSubtree(object, subtree);
  for (GameObject* go : subtree) {
    go->destroyQueued_ = true;
    for (auto& c : go->components_)
      c->destroyQueued_ = true;
  }
  for (GameObject* go : subtree)
    for (size_t i = 0; i < go->components_.size(); ++i)
      Deactivate(*go->components_[i]);
  for (GameObject* go : subtree)
    for (size_t i = 0; i < go->components_.size(); ++i)
      if (go->components_[i]->awoken_) go->components_[i]->OnDestroy();
  for (GameObject* go : subtree) {
    for (size_t i = 0; i < systems_.size(); ++i)
      systems_[i].system->OnObjectDestroyed(*go);
    for (auto& c : go->components_)
      Forget(*c);
    go->activeInHierarchy_ = false;
  }
  // Detach the root, then free children before parents.
  Transform& t = object.transform();
  auto& list = t.parent_ ? t.parent_->children_ : roots_;
  list.erase(std::remove(list.begin(), list.end(), &t), list.end());
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* go = *it;
    size_t index = go->index_;
    objects_[index].reset();
    objectsHaveHoles_ = true;
  }
  SortLists();
}

void World::DontDestroyOnLoad(GameObject& object) {
  object.transform().root()->gameObject().scene_ = kKeptScene;
}

// ---------------------------------------------------------------------------------------------
// Scenes

SceneId World::CreateScene(std::string name) {
  SceneId id = nextScene_++;
  scenes_.push_back({id, std::move(name)});
  return id;
}

void World::SetActiveScene(SceneId scene) {
  activeScene_ = scene;
}

const std::string& World::SceneName(SceneId scene) const {
  for (const auto& s : scenes_)
    if (s.id == scene) return s.name;
  static const std::string none;
  return none;
}

std::vector<SceneInfo> World::LoadedScenes() const {
  return scenes_;
}

void World::UnloadScene(SceneId scene) {
  for (;;) {
    auto it = std::find_if(roots_.rbegin(), roots_.rend(),
                           [&](Transform* t) { return t->gameObject().scene_ == scene; });
    if (it == roots_.rend()) break;
    DestroyNow((*it)->gameObject());
  }
  if (scene == kKeptScene) return;
  std::erase_if(scenes_, [&](const SceneInfo& s) { return s.id == scene; });
}

std::vector<GameObject*> World::RootObjects(SceneId scene) const {
  std::vector<GameObject*> out;
  for (Transform* t : roots_)
    if (t->gameObject().scene_ == scene) out.push_back(&t->gameObject());
  return out;
}

GameObject* World::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o && !o->isTemplate_ && o->activeInHierarchy_ && !o->destroyQueued_ && o->name_ == name)
      return o.get();
  return nullptr;
}

void World::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* o = objects_[i].get();
    if (!o || o->isTemplate_ || o->destroyQueued_) continue;
    if (!includeInactive && !o->activeInHierarchy_) continue;
    fn(*o);
  }
}

// ---------------------------------------------------------------------------------------------
// Frame

void World::Step(float frameSeconds) {
  const float unscaled = std::max(0.0f, frameSeconds);
  time_.unscaledDeltaTime = unscaled;
  time_.deltaTime = std::min(unscaled, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += unscaled;
  ++time_.frameCount;
  tasks_.SetClock(time_.frameCount, time_.time);

  for (size_t i = 0; i < systems_.size(); ++i)
    systems_[i].system->BeginFrame();

  if (time_.fixedDeltaTime > 0) {
    fixedAccumulator_ += time_.deltaTime;
    while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime) {
      fixedAccumulator_ -= time_.fixedDeltaTime;
      FlushStarts();
      const float frameDelta = time_.deltaTime;
      time_.inFixedStep = true;
      time_.deltaTime = time_.fixedDeltaTime;
      RunList(kFixedUpdate);
      for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->FixedStep(time_.fixedDeltaTime);
      time_.fixedTime += time_.fixedDeltaTime;
      time_.deltaTime = frameDelta;
      time_.inFixedStep = false;
    }
  }

  FlushStarts();
  RunList(kUpdate);
  tasks_.ResumeFrameWaits();
  RunDelayedCalls();
  RunList(kLateUpdate);
  for (size_t i = 0; i < systems_.size(); ++i)
    systems_[i].system->Render();
  tasks_.ResumeEndOfFrame();
  FlushDestroyed();

  std::vector<std::function<void()>> actions;
  actions.swap(endOfFrame_);
  for (auto& action : actions)
    action();
  FlushDestroyed();
}

void World::Run(int frames, float frameSeconds) {
  for (int i = 0; i < frames; ++i)
    Step(frameSeconds);
}

void World::AtEndOfFrame(std::function<void()> action) {
  endOfFrame_.push_back(std::move(action));
}

void World::ScheduleCall(Component& component, const OperationInfo& operation, float seconds) {
  delayed_.push_back({&component, &operation, time_.time + seconds, time_.frameCount});
}

void World::CancelCalls(const Component& component, std::string_view operation) {
  for (auto& d : delayed_)
    if (d.component.Get() == &component && (operation.empty() || d.operation->name == operation))
      d.operation = nullptr;
}

void World::RunDelayedCalls() {
  const size_t n = delayed_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!delayed_[i].operation) continue;
    Component* c = delayed_[i].component.Get();
    if (!c) {
      delayed_[i].operation = nullptr;
      continue;
    }
    if (delayed_[i].frame >= time_.frameCount || time_.time + kTimeEpsilon < delayed_[i].due)
      continue;
    const OperationInfo* op = std::exchange(delayed_[i].operation, nullptr);
    op->call(*c, OpArg{});
  }
  std::erase_if(delayed_, [](const DelayedCall& d) { return d.operation == nullptr; });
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
  ForEachObject(
      [&](GameObject& go) {
        for (size_t i = 0; i < go.components_.size(); ++i)
          if (go.components_[i]->awoken_) go.components_[i]->OnApplicationQuit();
      },
      true);
}

}  // namespace engine
