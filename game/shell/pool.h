#pragma once
// Object pools: a component spawned often is reused instead of made and destroyed each time.
// One Pool exists per template PooledComponent, on a scene object "Pool-<template name>" in the
// active scene (so it ends with that scene; the next request builds a new one). The pool
// makes instances ahead of need ("<name> 0", "<name> 1", ... per growth), hands them out,
// takes them back when they are switched off, and moves the returned ones under its own
// object in its next frame step (an object cannot change parent while it is being switched
// off).
//
//   auto* spark = sparkTemplate->Get<ParticlePool>(true);   // from the template's pool
//   spark->gameObject().SetActive(false);                   // back to the pool
//
// A template whose `initialPoolSize` is below 1 is a configuration error: one error line and
// the pool grows by 1 instead. An instance returned while it is still queued (switched off or
// finished twice) stays queued once, so two requests never get the same object.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"

class Pool;

class IPooledObject {
 public:
  virtual ~IPooledObject() = default;
  virtual void PreLoad() = 0;
};

class PooledComponent : public engine::Component, public IPooledObject {
  BH_OBJECT(PooledComponent, engine::Component)

  /// Designer input: instances a new pool makes, and how many are added when it runs dry.
  int initialPoolSize = 1;
  /// Marks templates whose pools Pool::CleanPool removes.
  bool OneTimeUse = false;
  /// Set by the pool on every instance it makes: returns the instance to its pool.
  engine::Slot<> OnDestroyEvent;

  int InitialPoolSize() const { return initialPoolSize; }

  /// Called once on each new instance, right after the pool made it.
  virtual void ObjectInitiated() {}
  /// Makes this template's pool ahead of time.
  void PreLoad() override;
  virtual void PreLoad(int Count);
  /// Ordinary instances return to their pool when switched off.
  void OnDisable() override;

  /// An instance from this template's pool; its object is switched on when `enable`.
  template <class T>
  T* Get(bool enable);
  /// Get(true), placed under `parent` keeping its local values; with `resetTransform` at local
  /// zero with no local rotation.
  template <class T>
  T* Get(engine::Transform* parent, bool resetTransform);
  template <class T>
  T* Get(engine::Transform* parent, const engine::Vector3& relativePosition,
         const engine::Quaternion& relativeRotation, bool enable);

 private:
  friend class Pool;
  PooledComponent* Take(bool enable);

  bool queued_ = false;  // ready in its pool's queue, not handed out
};

class Pool : public engine::Component {
  BH_OBJECT(Pool, engine::Component)

  /// The pool of `poolTemplate`, made on first request with its initialPoolSize instances
  /// (or `WarmupCount`).
  static Pool* GetPool(PooledComponent* poolTemplate);
  static Pool* GetPool(PooledComponent* poolTemplate, int WarmupCount);
  static void MakePool(PooledComponent* poolTemplate, bool IsParticle);
  /// Forgets every pool (the pool objects are left alone).
  static void InitPool();
  /// Removes the pools of one-time-use templates, with their returned instances.
  static void CleanPool();

  /// The next ready instance; grows by the template's initialPoolSize when none is ready.
  template <class T>
  T* Get() {
    return dynamic_cast<T*>(Next());
  }
  void GrowPool(int Count);

  void Update() override;

  engine::Ref<PooledComponent> poolTemplate;
  size_t ReadyCount() const { return objects.size(); }
  size_t ReturnedCount() const { return disabledObjects.size(); }

 private:
  static Pool* Find(PooledComponent* poolTemplate, int growth);
  static uint64_t Key(const PooledComponent* poolTemplate);
  PooledComponent* Next();
  void AddToAvailable(PooledComponent* instance);
  void Clean();

  static inline std::map<uint64_t, engine::Ref<Pool>> pools;
  // Ready instances, oldest first. Both lists have room for every instance made, so handing
  // out and taking back allocates nothing once the pool has grown.
  std::vector<engine::Ref<PooledComponent>> objects;
  std::vector<engine::Ref<PooledComponent>> disabledObjects;
  size_t made_ = 0;
};

template <class T>
T* PooledComponent::Get(bool enable) {
  return dynamic_cast<T*>(Take(enable));
}

template <class T>
T* PooledComponent::Get(engine::Transform* parent, bool resetTransform) {
  T* item = Get<T>(true);
  if (!item) return nullptr;
  item->transform().SetParent(parent, false);
  if (resetTransform) {
    item->transform().SetLocalPosition(engine::math::kZero);
    item->transform().SetLocalRotation(engine::math::kIdentity);
  }
  return item;
}

template <class T>
T* PooledComponent::Get(engine::Transform* parent, const engine::Vector3& relativePosition,
                        const engine::Quaternion& relativeRotation, bool enable) {
  T* item = Get<T>(enable);
  if (!item) return nullptr;
  item->transform().SetParent(parent, false);
  item->transform().SetLocalPosition(relativePosition);
  item->transform().SetLocalRotation(relativeRotation);
  return item;
}
