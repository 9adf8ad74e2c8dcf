#pragma once
// PlayerBody: a walking character's animated body. It plays `walkClip` while the character
// walks and `idleClip` otherwise, switching when that changes. Walking is the animator's
// "isWalking" (PlayerMover writes it every frame), or, with `agent` set instead, a
// NavMeshAgent that is on its way. Runs after the animator in the late update, so the clip changes
// in the frame the character starts or stops.
#include <string>

#include "engine/anim/animation.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/navigation/nav_mesh_agent.h"

class PlayerBody : public engine::Component {
  BH_OBJECT(PlayerBody, engine::Component)

  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::NavMeshAgent> agent;
  engine::Ref<engine::Animation> animation;
  std::string walkClip = "walk";
  std::string idleClip = "idle";

  void LateUpdate() override;

 private:
  int shown_ = -1;  // −1 none yet, 0 idle, 1 walk
};
