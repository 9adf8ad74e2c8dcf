#pragma once
// Frame statistics of a run (`--stats`, `--stats-json FILE`): per frame the CPU time of the
// World's step on this thread and, when frames are drawn, the wall time from one frame's start
// to the next (frame 0, which draws everything for the first time, apart from the rest); the
// draw calls of each drawn frame; simulated against wall seconds; the peak
// resident memory. A run without these options makes no recorder, so it pays nothing.
//
//   FrameStatsRecorder stats(world, drawn);
//   for (...) { stats.BeginFrame(); world.Step(dt); stats.EndFrame(); }
//   stats.Print(); stats.WriteJson(path);
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class World;
}

/// p50 / p90 / p99 / max of a series, in its unit.
struct Percentiles {
  double p50 = 0, p90 = 0, p99 = 0, max = 0;
};

struct FrameStatsReport {
  int64_t frames = 0;
  bool drawn = false;
  Percentiles stepCpuMs;
  Percentiles frameWallMs;     // drawn runs only, from frame 1 on
  double frameZeroWallMs = 0;  // drawn runs of two frames or more
  /// The slowest frames from frame 1 on (at most three, slowest first): number and wall time.
  struct SlowFrame {
    int64_t frame = 0;
    double wallMs = 0;
  };
  std::vector<SlowFrame> slowestFrames;
  Percentiles drawCalls;  // drawn runs only
  double simulatedSeconds = 0;
  double wallSeconds = 0;
  double realTimeFactor = 0;  // simulated seconds per wall second
  double peakMemoryMb = 0;
  /// From the program's start (its static initialisation) to the end of the first frame.
  double firstFrameMs = 0;
  int cores = 0;
};

/// Nearest-rank percentiles of `values` (sorted in place); zeros when empty.
Percentiles PercentilesOf(std::vector<double>& values);

class FrameStatsRecorder {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  /// `drawn`: a render system draws every step (wall times and draw calls are kept). `clock`
  /// tells the wall time (a test gives its own).
  FrameStatsRecorder(const engine::World& world, bool drawn,
                     Clock clock = std::chrono::steady_clock::now);

  void BeginFrame();
  /// After the World's step.
  void EndFrame();

  FrameStatsReport Report() const;
  /// The report as the lines printed at exit.
  static std::string Format(const FrameStatsReport& report);
  /// The report as a JSON object.
  static std::string ToJson(const FrameStatsReport& report);

 private:
  const engine::World& world_;
  bool drawn_;
  Clock clock_;
  std::vector<double> stepCpuMs_;
  std::vector<double> frameWallMs_;
  std::vector<double> drawCalls_;
  double timeAtStart_ = 0;  // the World's scaled time at the first frame
  double cpuAtBegin_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastFrame_;
  double firstFrameMs_ = 0;
  double frameZeroWallMs_ = 0;
  bool started_ = false;
};
