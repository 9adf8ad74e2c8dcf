/*
 * Hands out reusable copies of template components and takes them back. Requests go through Find,
 * which looks the pool up by template id and builds it with a first batch when there is none. Next
 * then gives out the oldest ready instance, growing the pool if the queue is empty. GrowPool gives
 * each instance a delegate that leads to AddToAvailable; the default OnDisable invokes it, which
 * makes the instance ready at once and leaves its reparenting to Update.
 */
#include "game/shell/pool.h"

#include <string>

#include "engine/core/world.h"
#include "engine/log/log.h"

namespace {

// A pool that grows by nothing would hand out nothing.
int CheckedGrowth(const PooledComponent& poolTemplate, int count) {
  if (count >= 1) return count;
  engine::log::Error("pools: template '{0}': pool size {1} is below 1; growing by 1 instead",
                     poolTemplate.Name(), count);
  return 1;
}

}  // namespace

void PooledComponent::PreLoad() {
  Pool::GetPool(this);
}

void PooledComponent::PreLoad(int Count) {
  Pool::GetPool(this, Count);
}

void PooledComponent::OnDisable() {
  gameObject().SetActive(false);
  OnDestroyEvent.Invoke();
}

// With enable false the object's active state is left as it was in the pool, and switching it on
// is up to the caller.
PooledComponent* PooledComponent::Take(bool enable) {
  Pool* pool = Pool::GetPool(this);
  PooledComponent* instance = pool ? pool->Get<PooledComponent>() : nullptr;
  if (instance && enable) instance->gameObject().SetActive(true);
  return instance;
}

// Index 5 with generation 2 gives 0x0000000500000002. The generation keeps a new object in a
// reused slot from matching the old template's pool.
uint64_t Pool::Key(const PooledComponent* poolTemplate) {
  const engine::ObjectId id = poolTemplate->Id();
  return (static_cast<uint64_t>(id.index) << 32) | id.generation;
}

// growth counts only when a pool is built; an existing pool is returned as it is, so PreLoad with
// a larger count does not enlarge it.
Pool* Pool::Find(PooledComponent* poolTemplate, int growth) {
  if (!poolTemplate) {
    engine::log::Error("pools: a pool was asked for without a template");
    return nullptr;
  }
  const uint64_t key = Key(poolTemplate);
  if (auto it = pools.find(key); it != pools.end()) {
    if (it->second) return it->second.Get();
    pools.erase(it);  // its scene ended; build a new one
  }
  engine::World& world = poolTemplate->world();
  engine::GameObject* holder = world.CreateGameObject("Pool-" + poolTemplate->Name());
  auto* pool = holder->AddComponent<Pool>();
  pool->poolTemplate = poolTemplate;
  // Registered before growing, so a request for the same template made while the copies are
  // created finds this pool instead of building a second one.
  pools[key] = pool;
  pool->GrowPool(CheckedGrowth(*poolTemplate, growth));
  return pool;
}

Pool* Pool::GetPool(PooledComponent* poolTemplate) {
  return Find(poolTemplate, poolTemplate ? poolTemplate->InitialPoolSize() : 0);
}

Pool* Pool::GetPool(PooledComponent* poolTemplate, int WarmupCount) {
  return Find(poolTemplate, WarmupCount);
}

// The particle flag has no effect; both kinds share the same pool type.
void Pool::MakePool(PooledComponent* poolTemplate, bool /*IsParticle*/) {
  GetPool(poolTemplate);
}

void Pool::InitPool() {
  pools.clear();
}

void Pool::CleanPool() {
  // Keys are gathered first and erased after the loop, because erasing the current entry would
  // invalidate the iterator of the range-for.
  std::vector<uint64_t> cleaned;
  for (auto& [key, pool] : pools) {
    Pool* p = pool.Get();
    PooledComponent* poolTemplate = p ? p->poolTemplate.Get() : nullptr;
    if (!poolTemplate || !poolTemplate->OneTimeUse) continue;
    engine::log::Info("Cleaning : {0}", poolTemplate->Name());
    cleaned.push_back(key);
    p->Clean();
  }
  for (uint64_t key : cleaned)
    pools.erase(key);
}

void Pool::Clean() {
  // This list holds only instances returned since the last Update; earlier inactive ones already
  // sit under the pool's object.
  for (const auto& instance : disabledObjects)
    if (instance) world().Destroy(&instance->gameObject());
  disabledObjects.clear();
  world().Destroy(&gameObject());
}

void Pool::GrowPool(int Count) {
  PooledComponent* source = poolTemplate.Get();
  if (!source) {
    engine::log::Error("pools: pool '{0}' has lost its template", gameObject().Name());
    return;
  }
  const engine::Ref<Pool> self(this);
  if (Count > 0) {
    // Counts all instances requested so far: a pool of 3 that grows by 3 reserves room for 6 in
    // both lists.
    made_ += static_cast<size_t>(Count);
    objects.reserve(made_);
    disabledObjects.reserve(made_);
  }
  for (int i = 0; i < Count; ++i) {
    PooledComponent* instance = world().Instantiate(*source);
    if (!instance) continue;
    instance->gameObject().SetName(instance->gameObject().Name() + " " + std::to_string(i));
    const engine::Ref<PooledComponent> ref(instance);
    // Must be set before the SetActive(false) below, whose OnDisable invokes it and so queues the
    // new instance. Both captured refs are checked, so a return after the pool or the instance is
    // gone does nothing.
    instance->OnDestroyEvent.Set(engine::Delegate<>::Owned(this, [self, ref] {
      if (self && ref) self->AddToAvailable(ref.Get());
    }));
    // A subclass with an empty OnDisable, such as ParticlePool, must queue itself here, or growing
    // would leave nothing ready.
    instance->ObjectInitiated();
    const bool wasActive = instance->gameObject().activeInHierarchy();
    instance->gameObject().SetActive(false);
    // A copy of an inactive template never saw OnDisable: run its on-disable step by hand.
    if (!wasActive) instance->OnDisable();
  }
}

PooledComponent* Pool::Next() {
  auto dead = [](const engine::Ref<PooledComponent>& ref) { return !ref; };
  // Queued instances can be destroyed from outside, so dead refs are dropped before the empty
  // check; otherwise they would hide the need to grow.
  std::erase_if(objects, dead);
  if (objects.empty() && poolTemplate)
    GrowPool(CheckedGrowth(*poolTemplate, poolTemplate->InitialPoolSize()));
  std::erase_if(objects, dead);
  if (objects.empty()) return nullptr;
  PooledComponent* instance = objects.front().Get();
  objects.erase(objects.begin());
  instance->queued_ = false;
  return instance;
}

void Pool::AddToAvailable(PooledComponent* instance) {
  // ParticlePool can arrive twice, for example, if Finish is called again; queued_ stays set until
  // Next hands the instance out.
  if (instance->queued_) return;
  instance->queued_ = true;
  disabledObjects.push_back(instance);
  objects.push_back(instance);
}

void Pool::Update() {
  if (disabledObjects.empty()) return;
  // An instance that is active again by now may have been handed out and placed by its new user,
  // so it keeps its parent.
  for (const auto& instance : disabledObjects)
    if (instance && !instance->gameObject().activeInHierarchy())
      instance->transform().SetParent(&transform(), false);
  disabledObjects.clear();
}

BH_REFLECT(PooledComponent) {
  return engine::TypeBuilder<PooledComponent>("PooledComponent")
      .Field<&PooledComponent::initialPoolSize>("initialPoolSize")
      .Field<&PooledComponent::OneTimeUse>("OneTimeUse")
      .Build();
}

BH_REFLECT(Pool) {
  return engine::TypeBuilder<Pool>("Pool").Build();
}
