/*
 * Turns each hit on a multi-piece breaker into hidden pieces, dropped items and feedback.
 * TakeDamage lowers hp_current, then BreakPieces compares the pieces still counted with the number
 * the new health allows and hides the surplus, one ChoosePiece pick at a time. Items come from
 * ReleaseItem, called per hidden piece or, in fixed-count mode, by ReleaseFixedCount. Both
 * counters start from the values Awake takes and only go down, so they must be set before the
 * first hit. GetParts and CreateCopyChild rebuild partObjects without touching those counters.
 */
#include "game/harvest/damageable_part.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/math.h"
#include "engine/math/random.h"
#include "engine/render/mesh_renderer.h"
#include "game/shell/setting.h"

BH_REFLECT(DamageablePart) {
  return engine::TypeBuilder<DamageablePart>("DamageablePart")
      .Field<&DamageablePart::partObjects>("partObjects")
      .Field<&DamageablePart::partCollider>("partCollider")
      .Required<&DamageablePart::resourceItem>("resourceItem")
      .Field<&DamageablePart::hp_max>("hp_max")
      .Field<&DamageablePart::isDestroyAtOnce>("isDestroyAtOnce")
      .Field<&DamageablePart::isDestroyFromTop>("isDestroyFromTop")
      .Field<&DamageablePart::isFixCount>("isFixCount")
      .Field<&DamageablePart::partCount_fixNumTotal>("partCount_fixNumTotal")
      .Field<&DamageablePart::damageParticle>("damageParticle")
      .Operation("GetParts", &DamageablePart::GetParts)
      .Operation("CreateCopyChild", &DamageablePart::CreateCopyChild)
      .Build();
}

void DamageablePart::Awake() {
  Damageable::Awake();
  // Health and counts are ready at wake, so a hit in the first frame finds them.
  hp_current = hp_max;
  // Counts list entries, not live pieces: an empty or inactive entry is included and later leads
  // to the error branch in BreakPieces.
  partCount_remain_ = partCount_total_ = static_cast<int32_t>(partObjects.size());
  partCount_fixNumRemain = partCount_fixNumTotal;
  if (partObjects.empty())
    engine::log::Error("harvest: DamageablePart '{0}': 'partObjects' is empty",
                       gameObject().Name());
  if (hp_max <= 0)
    engine::log::Error("harvest: DamageablePart '{0}': hp_max must be above 0, got {1}",
                       gameObject().Name(), hp_max);
}

// Replaces the base version without calling it, so only hp_current moves. HPChangedEvent goes out
// last, when pieces, counts and items already match the new health.
void DamageablePart::TakeDamage(float dmg) {
  // The inner max keeps the upper bound from dropping below 0 when hp_max is negative, since clamp
  // needs ordered bounds.
  hp_current = std::clamp(hp_current - dmg, 0.0f, std::max(hp_max, 0.0f));
  const float fraction = hp_max > 0 ? hp_current / hp_max : 0;
  // Comparing the count before and after gives one pulse per hit, however many items it released.
  const int32_t releasedBefore = itemsReleased_;
  BreakPieces();
  if (itemsReleased_ != releasedBefore) Setting::Vibrate(Setting::kItemsReleasedPulse);
  if (engine::ParticleSystem* particle = damageParticle.Get()) particle->Play();
  // Pieces hidden just above are still in the list, but Shake ignores inactive objects.
  for (const auto& piece : partObjects)
    if (DamageablePartShaker* shaker = piece.Get()) shaker->Shake();
  // Written on every hit, so every frame under a tool: formatted on the stack.
  const engine::Collider* collider = partCollider.Get();
  std::array<char, 256> line;
  const auto end = fmt::format_to_n(
      line.data(), line.size(), "TakeDamage  name: {0}  hp perc {1} isColliderActive {2}",
      gameObject().Name(), fraction, collider && collider->enabled() ? "True" : "False");
  // end.size is the full length the text needed, which can exceed the buffer, so it is capped
  // before the view is made.
  engine::log::Info(std::string_view(line.data(), std::min(end.size, line.size())));
  currentDamagePack_ = DamagePack(this, dmg, fraction);
  HPChangedEvent.Invoke(currentDamagePack_);
}

void DamageablePart::BreakPieces() {
  const float fraction = hp_max > 0 ? hp_current / hp_max : 0;
  // Rounding up keeps a piece until its whole share of health is gone: with 4 pieces and hp_max
  // 100, 60 health gives ceil(2.4) = 3, and the last piece goes only at 0. Under isDestroyAtOnce
  // the target equals the present count, so nothing breaks while health remains.
  const int32_t target =
      hp_current > 0 && isDestroyAtOnce
          ? partCount_remain_
          : engine::math::CeilToInt(fraction * static_cast<float>(partCount_total_));
  if (hp_current <= 0 || target < partCount_remain_) {
    while (partCount_remain_ > target) {
      DamageablePartShaker* piece = ChoosePiece();
      if (!piece) {
        engine::log::Error(
            "harvest: DamageablePart '{0}': {1} piece(s) should remain but none is active",
            gameObject().Name(), partCount_remain_);
        // Zeroing the count lets the block below shut the breaker down and keeps later hits from
        // logging this again.
        partCount_remain_ = 0;
        break;
      }
      if (!isFixCount) ReleaseItem(piece->transform().position());
      --partCount_remain_;
      // Deactivating is what removes the piece from ChoosePiece's candidates for the next round.
      piece->gameObject().SetActive(false);
    }
    if (partCount_remain_ == 0) {
      // Listeners run before partCollider and the renderer are switched off here.
      OnDisableColliderEvent.Invoke(this);
      if (engine::Collider* collider = partCollider.Get()) collider->SetEnabled(false);
      SetOwnRendererEnabled(false);
    }
  }
  ReleaseFixedCount();
}

// Works like the piece count but ignores isDestroyAtOnce: with a total of 10 and health at 75 of
// 100, ceil(7.5) = 8 stay held, so 2 items are released.
void DamageablePart::ReleaseFixedCount() {
  if (!isFixCount) return;
  const float fraction = hp_max > 0 ? hp_current / hp_max : 0;
  const int32_t target =
      engine::math::CeilToInt(fraction * static_cast<float>(partCount_fixNumTotal));
  while (partCount_fixNumRemain > target) {
    ReleaseItem(transform().position());
    --partCount_fixNumRemain;
  }
}

DamageablePartShaker* DamageablePart::ChoosePiece() const {
  // Active pieces in list order; the random pick draws one integer like a list pick would.
  int32_t activeCount = 0;
  for (const auto& ref : partObjects) {
    const DamageablePartShaker* piece = ref.Get();
    if (piece && piece->gameObject().activeSelf()) ++activeCount;
  }
  if (activeCount == 0) return nullptr;
  if (!isDestroyFromTop) {
    // The upper bound is exclusive. The walk below counts down over active pieces only: with pick
    // 1 and the second of three pieces hidden, the third is returned.
    int32_t pick = engine::Random::Range(0, activeCount);
    for (const auto& ref : partObjects) {
      DamageablePartShaker* piece = ref.Get();
      if (!piece || !piece->gameObject().activeSelf()) continue;
      if (pick-- == 0) return piece;
    }
    return nullptr;
  }
  DamageablePartShaker* top = nullptr;
  float topY = 0;
  for (const auto& ref : partObjects) {
    DamageablePartShaker* piece = ref.Get();
    if (!piece || !piece->gameObject().activeSelf()) continue;
    const float y = piece->transform().position().y;
    // Heights are world heights; on a tie the earlier piece in the list wins.
    if (!top || y > topY) {
      top = piece;
      topY = y;
    }
  }
  return top;
}

void DamageablePart::ReleaseItem(const engine::Vector3& position) {
  const ResourceItem* original = resourceItem.Get();
  if (!original) return;  // logged at start
  // The item is given the breaker's parent, not the breaker itself.
  ResourceItem* item = original->Create(transform().parent(), position);
  if (!item) return;
  // Counted only once an item exists, so a hit that yields none causes no vibration.
  ++itemsReleased_;
  if (item->resourceStat_Drop) item->resourceStat_Drop->RandomRotation();
}

void DamageablePart::SetOwnRendererEnabled(bool enabled) const {
  if (engine::MeshRenderer* renderer = gameObject().GetComponent<engine::MeshRenderer>())
    renderer->SetEnabled(enabled);
}

void DamageablePart::GetParts() {
  // Cleared first so that running the operation again does not list a child twice. Only direct
  // children are collected.
  partObjects.clear();
  for (int i = 0; i < gameObject().ChildCount(); ++i) {
    engine::GameObject* child = gameObject().Child(i);
    DamageablePartShaker* shaker = child->GetComponent<DamageablePartShaker>();
    if (!shaker) shaker = child->AddComponent<DamageablePartShaker>();
    partObjects.push_back(shaker);
  }
  partCollider = gameObject().GetComponent<engine::Collider>();
}

void DamageablePart::CreateCopyChild() {
  engine::World& w = world();
  // Old children go first, and immediately, so that the loop's count falls and the copy does not
  // contain them.
  while (gameObject().ChildCount() > 0)
    w.DestroyImmediate(gameObject().Child(gameObject().ChildCount() - 1));
  // The copy takes over the renderer's state, so it is switched on before copying and off on this
  // object afterwards; otherwise the original mesh would still show once the piece is hidden.
  SetOwnRendererEnabled(true);
  // Copied at the root, then moved under: copying straight into its own subtree would copy
  // the copy again.
  engine::GameObject* copy = w.Instantiate(gameObject(), nullptr);
  copy->transform().SetParent(&transform(), false);
  // A zeroed local pose with unit scale lays the copy exactly over this object.
  copy->transform().SetLocalPosition({0, 0, 0});
  copy->transform().SetLocalRotation(engine::math::kIdentity);
  copy->transform().SetLocalScale({1, 1, 1});
  // Without this the piece would be a breaker in its own right.
  if (DamageablePart* part = copy->GetComponent<DamageablePart>()) w.DestroyImmediate(part);
  if (engine::Collider* collider = copy->GetComponent<engine::Collider>())
    w.DestroyImmediate(collider);
  SetOwnRendererEnabled(false);
  partObjects.clear();
  DamageablePartShaker* shaker = copy->GetComponent<DamageablePartShaker>();
  if (!shaker) shaker = copy->AddComponent<DamageablePartShaker>();
  partObjects.push_back(shaker);
}
