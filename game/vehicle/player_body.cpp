/*
 * Keeps a character's clip in step with its walking state, calling Play only when that state
 * changes.
 */
#include "game/vehicle/player_body.h"

BH_REFLECT(PlayerBody) {
  return engine::TypeBuilder<PlayerBody>("PlayerBody")
      .Field<&PlayerBody::anim>("anim")
      .Field<&PlayerBody::agent>("agent")
      .Field<&PlayerBody::animation>("animation")
      .Field<&PlayerBody::walkClip>("walkClip")
      .Field<&PlayerBody::idleClip>("idleClip")
      .Build();
}

void PlayerBody::LateUpdate() {
  const engine::Animator* a = anim.Get();
  const engine::NavMeshAgent* walker = agent.Get();
  engine::Animation* clips = animation.Get();
  if ((!a && !walker) || !clips) return;
  // The animator wins when both sources are set. The agent's limit is on the squared speed, so
  // 1e-6 means 0.001 units per second.
  const bool walking =
      a ? a->GetBool("isWalking") : engine::math::SqrMagnitude(walker->velocity()) > 1e-6f;
  const int wanted = walking ? 1 : 0;
  // shown_ starts at -1, which matches neither state, so the first pass always plays a clip.
  if (wanted == shown_) return;
  shown_ = wanted;
  clips->Play(wanted ? walkClip : idleClip);
}
