/*
 * Waits a moment after the start, reads once how much cash was made, and shows the note for a
 * limited time if there was some.
 */
#include "game/hud/away_note.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/ui/ui_components.h"
#include "game/shell/away_clock.h"

void AwayNote::Start() {
  if (content) content->SetActive(false);
  StartTask(ShowNote(), "ShowNote");
}

engine::Task AwayNote::ShowNote() {
  co_await engine::WaitForSeconds(showAfter);
  const AwayClock* clock = AwayClock::instance.Get();
  const int made = clock ? clock->MadeWhileAway() : 0;
  // A missing clock counts as zero made, so the note stays hidden.
  if (made <= 0 || !content) co_return;
  if (text) text->text = fmt::format("While you were away\n{0} cash waits at your buildings", made);
  content->SetActive(true);
  co_await engine::WaitForSeconds(showFor);
  // Tested again because the wait spans many frames, in which the object may have gone.
  if (content) content->SetActive(false);
}

BH_REFLECT(AwayNote) {
  return engine::TypeBuilder<AwayNote>("AwayNote")
      .Field<&AwayNote::content>("content")
      .Field<&AwayNote::text>("text")
      .Field<&AwayNote::showAfter>("showAfter")
      .Field<&AwayNote::showFor>("showFor")
      .Build();
}
