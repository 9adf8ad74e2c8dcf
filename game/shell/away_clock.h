#pragma once
// AwayClock: how long the game was closed, for what keeps going while it is (cash producers).
// At creation it reads the wall-clock time stored under "LastSeen" (Unix seconds) and keeps the
// seconds since then as this run's away time; it then stores the current time at once, every
// `saveInterval` seconds of play, and when the app pauses or quits, so a killed process loses
// at most one interval.
//
// The away time is offered only to what starts with the scene: AwaySecondsAtStart gives it
// until the end of the scene's first frame and 0 after, so a building finished later in the
// run makes nothing for time it did not stand. What was made for it is added up with ReportMade
// for the "while you were away" note.
//
// The rule (AwaySeconds): nothing for a first start (no stored time) or a clock that went
// backwards; at most kMaxAwaySeconds, so a clock years ahead gives a week, not an overflow.
#include <cstdint>
#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"

class AwayClock : public engine::Component {
  BH_OBJECT(AwayClock, engine::Component)

  static inline engine::Ref<AwayClock> instance;
  static constexpr int64_t kMaxAwaySeconds = 7 * 24 * 3600;

  /// Designer input: seconds of play between two writes of the time.
  float saveInterval = 10;

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override { SaveNow(); }

  /// The away seconds of this run while the scene's first frame has not ended; 0 after.
  double AwaySecondsAtStart() const { return open_ ? static_cast<double>(away_) : 0.0; }
  /// Counts what was made for the away time (cash items), for the note.
  void ReportMade(int count) { madeWhileAway_ += count; }
  int MadeWhileAway() const { return madeWhileAway_; }

  /// The rule: seconds from `lastSeen` to `now`, 0 when `lastSeen` is 0 or below (never seen)
  /// or after `now`, at most kMaxAwaySeconds.
  static int64_t AwaySeconds(int64_t lastSeen, int64_t now);
  /// The wall clock in Unix seconds (engine::wall_clock), or the clock a test set here.
  static int64_t Now();
  static void SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

 private:
  engine::Task CloseStart();
  engine::Task SaveEvery();
  void SaveNow();

  static inline std::function<int64_t()> clock_;
  int64_t away_ = 0;
  int madeWhileAway_ = 0;
  bool open_ = true;
};
