#pragma once
// Autopilot: a developer tool that plays the level through the input layer only, as a finger
// would. It reads the scene (the sites' current orders, the vehicle's pile and cash, the
// stations, the harvestable objects, the items lying about, the panels) and feeds the
// InputSystem drags and taps; it never moves objects or calls the game's behaviour.
//
//   Autopilot& pilot = Autopilot::Install(world);      // after the InputSystem and UISystem
//   pilot.onProgress = [](const std::string& line) { std::puts(line.c_str()); };
//   ... world.Step(dt) ...                              // it decides in every BeginFrame
//   std::puts(pilot.SummaryLine().c_str());
//
// It is this front and five parts, each readable and tested alone (see README.md here):
//   SceneView   what the level holds (scene_view.h)
//   needs       what the open order still misses (needs.h)
//   Planner     where to go next (planner.h)
//   Driver      how to drive there: the finger (driver.h)
//   ScreenTaps  which screen to tap (screen_taps.h)
//   PilotLog    the completed orders and the summary (pilot_log.h)
//
// Its decisions run in its BeginFrame, after the input system latched the frame, so what it
// feeds is seen one frame later, as with a real touch. Install it after the InputSystem.
#include <functional>
#include <memory>
#include <string>

#include "app/autopilot/driver.h"
#include "app/autopilot/pilot_log.h"
#include "app/autopilot/planner.h"
#include "app/autopilot/scene_view.h"
#include "app/autopilot/screen_taps.h"
#include "engine/core/world.h"

namespace engine {
class InputSystem;
}  // namespace engine

class Autopilot : public engine::WorldSystem {
 public:
  using Summary = autopilot::Summary;

  /// The world's autopilot, added on the first call; the InputSystem must be installed.
  static Autopilot& Install(engine::World& world);
  static Autopilot* Find(const engine::World& world);

  explicit Autopilot(engine::World& world, engine::InputSystem& input);

  /// One line per completed order: "autopilot: <t> s  order done  <site> ...".
  std::function<void(const std::string&)>& onProgress = log_.onProgress;

  Summary summary() const;
  /// "autopilot: <t> s simulated, orders done N, sites complete A/B, cash C, items harvested H"
  std::string SummaryLine() const { return autopilot::PilotLog::SummaryLine(summary()); }
  /// What it is about now (for the developer overlay and tests' messages).
  const std::string& goal() const { return driver_.goal().label; }
  /// Whether every building site is complete.
  bool AllSitesComplete() const { return view_.AllSitesComplete(); }
  /// Whether every building site is complete and every completed order has been reported
  /// (the report of the last one comes with the planning step after it).
  bool LevelDone() const { return levelDone_; }

  void BeginFrame() override;

 private:
  void TrackProgress();

  engine::World& world_;
  autopilot::PilotLog log_;
  autopilot::SceneView view_;
  autopilot::ScreenTaps taps_;
  autopilot::Driver driver_;
  autopilot::Planner planner_;
  double startTime_ = -1;
  double nextPlan_ = 0;
  double nextRefresh_ = 0;
  bool refresh_ = true;
  bool levelDone_ = false;
  int pileBefore_ = 0;
};
