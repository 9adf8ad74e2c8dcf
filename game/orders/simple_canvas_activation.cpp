/*
 * Plays a hide, open or close clip as colliders come and go. The clip names are fixed in the code,
 * so the animation must carry all three.
 */
#include "game/orders/simple_canvas_activation.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"

BH_REFLECT(SimpleCanvasActivation) {
  return engine::TypeBuilder<SimpleCanvasActivation>("SimpleCanvasActivation")
      .Field<&SimpleCanvasActivation::anim>("anim")
      .Build();
}

void SimpleCanvasActivation::Awake() {
  PlayClip("OrderCanvas_idleHide");
}

void SimpleCanvasActivation::OnTriggerEnter(engine::Collider& /*other*/) {
  PlayClip("OrderCanvas_open");
}

void SimpleCanvasActivation::OnTriggerExit(engine::Collider& /*other*/) {
  PlayClip("OrderCanvas_close");
}

void SimpleCanvasActivation::PlayClip(const char* clip) {
  // Without an animation nothing is played or logged; the error appears only when Play reports
  // failure.
  if (engine::Animation* player = anim.Get(); player && !player->Play(clip))
    engine::log::Error("orders: {0}: no clip \"{1}\" on the canvas animation", gameObject().Name(),
                       clip);
}
