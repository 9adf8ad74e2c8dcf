#include "game/vehicle/player_body.h"

BH_REFLECT(PlayerBody) {
  return engine::TypeBuilder<PlayerBody>("PlayerBody")
      .Field<&PlayerBody::anim>("anim")
      .Field<&PlayerBody::animation>("animation")
      .Field<&PlayerBody::walkClip>("walkClip")
      .Field<&PlayerBody::idleClip>("idleClip")
      .Build();
}

void PlayerBody::LateUpdate() {
  const engine::Animator* a = anim.Get();
  engine::Animation* clips = animation.Get();
  if (!a || !clips) return;
  const int wanted = a->GetBool("isWalking") ? 1 : 0;
  if (wanted == shown_) return;
  shown_ = wanted;
  clips->Play(wanted ? walkClip : idleClip);
}
