/*
 * Keeps the indices of an object's running splashes and passes stop requests on to its splasher,
 * which calls RemoveSplash back, so a successful stop shrinks the list. With no splasher set, a
 * stop does nothing and the list stays until OnEnable clears it.
 */
#include "game/lib/splash/splash_object.h"

#include <algorithm>

#include "game/lib/splash/splasher.h"

namespace Korvale::Splash {

BH_REFLECT(SplashObject) {
  return engine::TypeBuilder<SplashObject>("SplashObject")
      .Field<&SplashObject::splasher>("splasher")
      .Build();
}

void SplashObject::AddSplash(int32_t index) {
  splsahIndexes.push_back(index);
}

void SplashObject::RemoveSplash(int32_t index) {
  const auto it = std::find(splsahIndexes.begin(), splsahIndexes.end(), index);
  // An index that is not held is ignored.
  if (it != splsahIndexes.end()) splsahIndexes.erase(it);
}

void SplashObject::StopSplash(int32_t index) {
  if (Splasher* s = splasher.Get()) s->StopSplash(index, *this);
}

void SplashObject::StopAllSplashes() {
  // Each stop removes its index from the list, so walk a copy.
  stopScratch_.assign(splsahIndexes.begin(), splsahIndexes.end());
  for (int32_t index : stopScratch_)
    StopSplash(index);
}

void SplashObject::OnEnable() {
  splsahIndexes.clear();
}

void SplashObject::OnDisable() {
  StopAllSplashes();
}

void SplashObject::OnDestroy() {
  StopAllSplashes();
}

}  // namespace Korvale::Splash
