#pragma once
// The tutorial: a short chain of steps that runs when the game starts. Each step shows the 3D
// arrow pointing at its target and waits until the player has collected (TutorialStep_Crush)
// or given away (TutorialStep_Build) items of one kind a number of times. A finished step is
// stored under its object's name (1 = done) and skipped at every later start, so the chain
// continues where the player left it and stays silent once every step is done.
//
// TutorialManager gathers, at the end of its first frame, the active steps on its object and
// below it in hierarchy order, then plays them one after the other. A step's counter listens
// from its first frame on, so what the player does before the step's turn counts too.
//
// While a step runs, its `hint` is the line of text in the HUD (TutorialManager::hintText):
// "{0}" in it stands for what is still missing ("Cut trees: {0} logs"). The line is hidden
// between steps and once the chain is over. TutorialStep_Reach waits until the vehicle is
// near its target ("Drive to the forest"). A counting step with `nearestOf` set points at the
// nearest damageable under that object that still holds items of its kind (the nearest tree
// with logs) instead of its fixed target, and falls back to the target when none has any.
//
// A step without a target, arrow, inventory or item is a configuration error: one error line,
// and the chain goes on without it (the step is not stored as done).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/tasks/task.h"

class ResourceItem;
namespace engine {
class Text;
}
class ResourceInventory;
class ArrowRenderer;
class TutorialArrow3D;

class TutorialBase : public engine::Component {
  BH_OBJECT(TutorialBase, engine::Component)

  void Awake() override;

  /// Runs the step unless it is done already; calls `done` when it is over (at once for a done
  /// step).
  void Play(std::function<void()> done);

  const std::string& PrefsKey() const { return prefsKey_; }
  bool IsDone() const;

  /// Designer input: the step's line in the HUD; "{0}" is replaced by what is still missing.
  std::string hint;

 protected:
  /// Shows `hint` in the HUD with `remaining` for "{0}" (only when the text changes).
  void ShowHint(int remaining);
  /// The step's own task; ends when the step's goal is met.
  virtual engine::Task TutorialProcess() = 0;
  /// The error line for a step missing what it needs; false when it has everything.
  virtual bool Misconfigured() const = 0;

 private:
  engine::Task Run(std::function<void()> done);

  std::string prefsKey_;
  engine::TaskHandle run_;
  int shownRemaining_ = -1;
};

/// Waits until the vehicle is within `reachRadius` of the target, the arrow pointing at it.
class TutorialStep_Reach : public TutorialBase {
  BH_OBJECT(TutorialStep_Reach, TutorialBase)

  engine::Ref<TutorialArrow3D> tutorialArrow3D;
  engine::Ref<engine::Transform> targetArrow;
  engine::Ref<ArrowRenderer> lineArrow;
  float reachRadius = 12;

 protected:
  engine::Task TutorialProcess() override;
  bool Misconfigured() const override;
};

/// Shared by the two step kinds: an arrow to a target, counting inventory notifications.
class TutorialStep_Count : public TutorialBase {
 public:
  using Super = TutorialBase;

  engine::Ref<TutorialArrow3D> tutorialArrow3D;
  engine::Ref<engine::Transform> targetArrow;
  engine::Ref<ResourceInventory> resourceInventory;
  engine::Ref<ResourceItem> resourceItem;
  /// Optional: a line arrow on the ground that points at the target while the step runs.
  engine::Ref<ArrowRenderer> lineArrow;
  /// Optional: aim at the nearest damageable below this object that still releases items of
  /// the step's kind.
  engine::Ref<engine::Transform> nearestOf;

  void Start() override;
  void OnResourceChanged(ResourceItem* item, int changeAmount);

 protected:
  /// The counter this step lowers, and the sign of the amounts it counts.
  virtual int& Remaining() = 0;
  virtual bool Counts(int changeAmount) const = 0;

  engine::Task TutorialProcess() override;
  bool Misconfigured() const override;

 private:
  /// The nearest fitting damageable under `nearestOf`, else `targetArrow`.
  engine::Transform* Aim() const;

  bool finished_ = false;
};

class TutorialStep_Crush : public TutorialStep_Count {
  BH_OBJECT(TutorialStep_Crush, TutorialStep_Count)
  int collectResourceCount = 5;

 protected:
  int& Remaining() override { return collectResourceCount; }
  bool Counts(int changeAmount) const override { return changeAmount > 0; }
};

class TutorialStep_Build : public TutorialStep_Count {
  BH_OBJECT(TutorialStep_Build, TutorialStep_Count)
  int dropResouceCount = 5;

 protected:
  int& Remaining() override { return dropResouceCount; }
  bool Counts(int changeAmount) const override { return changeAmount < 0; }
};

class TutorialManager : public engine::Component {
  BH_OBJECT(TutorialManager, engine::Component)

  static inline engine::Ref<TutorialManager> Instance;

  /// Designer input: the HUD text that shows the running step's hint.
  engine::Ref<engine::Text> hintText;

  void Awake() override;
  void Start() override;
  void StartTutorial(int tutorialIndex);
  /// Shows `line` in the HUD, or hides the HUD line for an empty one.
  void ShowHint(const std::string& line);

  const std::vector<engine::Ref<TutorialBase>>& Tutorials() const { return tutorials; }

 private:
  engine::Task Gather();

  std::vector<engine::Ref<TutorialBase>> tutorials;
};
