#pragma once
// DamageablePart: a damageable made of separate pieces (the blocks of a ruined wall, the logs
// of a woodpile). Each piece is a child object with a DamageablePartShaker. As its own health
// (`hp_current` of `hp_max`) falls, pieces are hidden, at random or highest first, so that
// ceil(p × pieces) remain at health fraction p; each hidden piece releases one item where it
// stood (thrown toward the vehicle). With `isDestroyAtOnce` nothing breaks until health is 0;
// with `isFixCount` pieces release nothing and `partCount_fixNumTotal` items are released by
// health from the breaker's own position instead. Once no piece is left the breaker raises
// OnDisableColliderEvent and switches `partCollider` (and its own mesh renderer) off.
// Breakers never grow back: the inherited health stays full and no revive starts.
//
// Content errors (no pieces, a missing item template, non-positive health) are logged once,
// naming the object; a hit then still lowers health and breaks what it can.
//
// GetParts and CreateCopyChild are the level builder's operations (developer commands): the
// first collects the children as pieces, the second turns a plain model into a one-piece
// breaker.
#include <cstdint>
#include <vector>

#include "engine/core/event.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "game/harvest/damageable.h"
#include "game/harvest/damageable_part_shaker.h"
#include "game/items/resource_item.h"

class DamageablePart : public Damageable {
  BH_OBJECT(DamageablePart, Damageable)

  // Designer inputs, in declaration order.
  std::vector<engine::Ref<DamageablePartShaker>> partObjects;
  /// The breaker's own collider; off once no piece is left.
  engine::Ref<engine::Collider> partCollider;
  /// The item released per piece or per count step.
  engine::Ref<ResourceItem> resourceItem;
  float hp_max = 100;
  /// Pieces break only when health reaches 0.
  bool isDestroyAtOnce = false;
  /// Break the highest piece first instead of a random one.
  bool isDestroyFromTop = false;
  /// Pieces release nothing; `partCount_fixNumTotal` items are released by health instead.
  bool isFixCount = false;
  int32_t partCount_fixNumTotal = 0;
  /// Optional, played on every hit.
  engine::Ref<engine::ParticleSystem> damageParticle;

  int32_t partCount_fixNumRemain = 0;
  /// Raised whenever a hit finds no piece left.
  engine::Event<DamageablePart*> OnDisableColliderEvent;
  float hp_current = 0;

  int32_t partCount_remain() const { return partCount_remain_; }
  void SetPartCount_remain(int32_t value) { partCount_remain_ = value; }

  void TakeDamage(float dmg) override;
  /// Level builder: the children become the pieces (each given a shaker when it has none);
  /// `partCollider` becomes the collider on this object.
  void GetParts();
  /// Level builder: replaces the children by one copy of this object without this component
  /// and its collider, and makes that copy the only piece.
  void CreateCopyChild();

  void Awake() override;

 private:
  void BreakPieces();
  void ReleaseFixedCount();
  DamageablePartShaker* ChoosePiece() const;
  void ReleaseItem(const engine::Vector3& position);
  void SetOwnRendererEnabled(bool enabled) const;

  int32_t partCount_remain_ = 0;
  int32_t partCount_total_ = 0;
  int32_t itemsReleased_ = 0;  // items made so far: a hit that made one buzzes
};
