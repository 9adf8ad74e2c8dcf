/*
 * Works out how long the game was closed and keeps the stored time fresh while it runs. Awake has
 * to read the old time before SaveNow overwrites it; it then starts one task that ends the start
 * window and one that saves repeatedly.
 */
#include "game/shell/away_clock.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/wall_clock.h"
#include "engine/storage/key_value_store.h"

namespace {
constexpr const char* kLastSeenKey = "LastSeen";
}

int64_t AwayClock::AwaySeconds(int64_t lastSeen, int64_t now) {
  // For example, 1000 and 4600 give 3600, while 4600 and 1000 give 0.
  if (lastSeen <= 0 || now <= lastSeen) return 0;
  // now - lastSeen cannot overflow: both are positive.
  return std::min(now - lastSeen, kMaxAwaySeconds);
}

int64_t AwayClock::Now() {
  return clock_ ? clock_() : engine::wall_clock::Now();
}

void AwayClock::Awake() {
  if (!instance) instance = this;
  // Stored as text: an int32 of Unix seconds runs out in 2038.
  const std::string stored = engine::Store::GetString(kLastSeenKey);
  int64_t lastSeen = 0;
  const auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), lastSeen);
  // The end test refuses text with a tail: "12x" parses as 12 without an error.
  if (ec != std::errc() || end != stored.data() + stored.size()) lastSeen = 0;  // never seen
  away_ = AwaySeconds(lastSeen, Now());
  open_ = true;
  SaveNow();
  StartTask(CloseStart(), "CloseStart");
  StartTask(SaveEvery(), "SaveEvery");
}

void AwayClock::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void AwayClock::OnApplicationPause(bool paused) {
  if (paused) SaveNow();
}

engine::Task AwayClock::CloseStart() {
  co_await engine::NextFrame();
  open_ = false;
}

engine::Task AwayClock::SaveEvery() {
  for (;;) {
    // The floor of one second keeps an interval of 0 or less from writing to the store without a
    // pause.
    co_await engine::WaitForSeconds(std::max(saveInterval, 1.0f));
    SaveNow();
  }
}

void AwayClock::SaveNow() {
  engine::Store::SetString(kLastSeenKey, std::to_string(Now()));
}

BH_REFLECT(AwayClock) {
  return engine::TypeBuilder<AwayClock>("AwayClock")
      .Field<&AwayClock::saveInterval>("saveInterval")
      .Order(-850)
      .Build();
}
