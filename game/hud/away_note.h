#pragma once
// AwayNote: the "while you were away" note. A moment after the level starts it asks the
// AwayClock what the cash producers made while the game was closed; when that is anything it
// shows `content` for `showFor` seconds with the count ("While you were away / 12 cash waits
// at your buildings").
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"

namespace engine {
class Text;
}

class AwayNote : public engine::Component {
  BH_OBJECT(AwayNote, engine::Component)

  engine::Ref<engine::GameObject> content;
  engine::Ref<engine::Text> text;
  /// Seconds after the start before the note looks, and how long it stays.
  float showAfter = 1.0f;
  float showFor = 5.0f;

  void Start() override;

 private:
  engine::Task ShowNote();
};
