#pragma once
// CollectPuffs: a small puff of sparks at the pile for every item the player gains, played
// from the pool of the `puff` template (ParticlePool), so the effects are reused, not made
// anew. The pool lives in the scene ("Pool-<template name>") and ends with it.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"

class ParticlePool;
class ResourceItem;
class ResourceInventory;

class CollectPuffs : public engine::Component {
  BH_OBJECT(CollectPuffs, engine::Component)

  engine::Ref<ResourceInventory> resourceInventory;
  /// The pooled effect template.
  engine::Ref<ParticlePool> puff;
  /// Where the puffs appear (the pile).
  engine::Ref<engine::Transform> at;
  float size = 1.0f;

  void Start() override;
  void OnResourceChange(ResourceItem* item, int changeAmount);
};
