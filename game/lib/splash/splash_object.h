#pragma once
// ISplashObject / SplashObject: the object whose running splashes (tweens) are kept together
// by index, so that they can be stopped as one. A SplashObject starts every enable with an
// empty index list, and stops all its splashes (without end notifications) when it is
// disabled, destroyed, or asked to by StopAllSplashes. Subclasses say what happens when one of
// its splashes ends (OnSplashEnds).
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "game/lib/extensions/interface_ref.h"

namespace Korvale::Splash {

class Splasher;

class ISplashObject {
 public:
  virtual ~ISplashObject() = default;
  virtual engine::Component& Self() = 0;
  /// The object's own placement node.
  virtual engine::Transform& SplashTransform() = 0;
  virtual Splasher* GetSplasher() const = 0;
  virtual void SetSplasher(Splasher* splasher) = 0;
  virtual std::vector<int32_t>& SplashIndexes() = 0;
  virtual void AddSplash(int32_t index) = 0;
  virtual void RemoveSplash(int32_t index) = 0;
  virtual void StopSplash(int32_t index) = 0;
  virtual void StopAllSplashes() = 0;
  virtual void OnSplashEnds() = 0;
};

class SplashObject : public engine::Component, public ISplashObject {
  BH_OBJECT(SplashObject, engine::Component)

  /// Indices of the running splashes; a new empty list at every enable.
  std::vector<int32_t> splsahIndexes;
  /// The Splasher that runs this object's splashes.
  engine::Ref<Splasher> splasher;

  engine::Component& Self() override { return *this; }
  engine::Transform& SplashTransform() override { return transform(); }
  Splasher* GetSplasher() const override { return splasher.Get(); }
  void SetSplasher(Splasher* s) override { splasher = s; }
  std::vector<int32_t>& SplashIndexes() override { return splsahIndexes; }
  void AddSplash(int32_t index) override;
  /// Removes the first occurrence.
  void RemoveSplash(int32_t index) override;
  /// Asks the splasher to stop `index` for this object.
  void StopSplash(int32_t index) override;
  void StopAllSplashes() override;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::vector<int32_t> stopScratch_;
};

}  // namespace Korvale::Splash
