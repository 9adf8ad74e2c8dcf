/*
 * Measures a run frame by frame and turns the samples into a report, as text or JSON. BeginFrame
 * and EndFrame must be called in pairs around the step and on one thread, because the CPU time is
 * the difference of two readings of the calling thread's clock. A frame's wall time is known only
 * when the next one begins, so the last frame has none. The number of CPU samples doubles as the
 * frame counter that sets frame 0 apart. Report works on copies and leaves the recorder unchanged,
 * so recording can go on after it.
 */
#include "app/frame_stats.h"

#include <sched.h>
#include <sys/resource.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/heap.h>
#endif

#include <algorithm>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace {

// Taken while the program initialises, before main().
const std::chrono::steady_clock::time_point g_programStart = std::chrono::steady_clock::now();

// The cores this process may run on (a run pinned with taskset counts only those).
int UsableCores() {
#ifdef __EMSCRIPTEN__
  return static_cast<int>(std::thread::hardware_concurrency());  // the browser's count
#else
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  // Reached when the affinity call fails. The standard lets this return 0 when the count is
  // unknown.
  return static_cast<int>(std::thread::hardware_concurrency());
#endif
}

// Counts CPU time of the calling thread, so work on other threads and time spent blocked are left
// out. Seconds and nanoseconds are joined as milliseconds: 2 s and 500000 ns give 2000.5.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double PeakMemoryMb() {
#ifdef __EMSCRIPTEN__
  // The WebAssembly memory only grows: its size is the peak.
  return static_cast<double>(emscripten_get_heap_size()) / (1024.0 * 1024.0);
#endif
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

nlohmann::ordered_json ToJson(const Percentiles& p) {
  return {{"p50", p.p50}, {"p90", p.p90}, {"p99", p.p99}, {"max", p.max}};
}

// The name is padded to 14 characters and the numbers to 8, which keeps the columns of successive
// lines aligned.
std::string Line(const char* name, const Percentiles& p, const char* unit) {
  char text[160];
  std::snprintf(text, sizeof text, "stats: %-14s p50 %8.3f  p90 %8.3f  p99 %8.3f  max %8.3f %s\n",
                name, p.p50, p.p90, p.p99, p.max, unit);
  return text;
}

}  // namespace

// Sorting reorders the caller's vector, so pass a copy if its order still matters.
Percentiles PercentilesOf(std::vector<double>& values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  auto rank = [&](double q) {
    // The rank is counted from 1. With four values, p50 gives ceil(2.0) = 2, the second smallest,
    // and p90 gives ceil(3.6) = 4, the largest. The clamp keeps the index inside the vector.
    const auto i = static_cast<size_t>(std::ceil(q * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(i, 1, values.size()) - 1];
  };
  return {rank(0.50), rank(0.90), rank(0.99), values.back()};
}

FrameStatsRecorder::FrameStatsRecorder(const engine::World& world, bool drawn, Clock clock)
    : world_(world), drawn_(drawn), clock_(std::move(clock)) {}

void FrameStatsRecorder::BeginFrame() {
  const auto now = clock_();
  // The first call has no earlier frame to measure; it sets the zero points for both wall and
  // simulated time.
  if (!started_) {
    start_ = now;
    started_ = true;
    timeAtStart_ = world_.time().time;
  } else if (drawn_) {
    // This closes the previous frame. In the second call one CPU sample exists, so the span is
    // frame 0's; the third call stores frame 1's at index 0. A drawn run of 10 frames thus keeps 8
    // entries in frameWallMs_.
    const double wall = std::chrono::duration<double, std::milli>(now - lastFrame_).count();
    // Frame 0 draws everything for the first time; it is reported on its own.
    if (stepCpuMs_.size() == 1)
      frameZeroWallMs_ = wall;
    else
      frameWallMs_.push_back(wall);
  }
  lastFrame_ = now;
  // Read last, so the bookkeeping above is not charged to the step.
  cpuAtBegin_ = ThreadCpuMs();
}

void FrameStatsRecorder::EndFrame() {
  stepCpuMs_.push_back(ThreadCpuMs() - cpuAtBegin_);
  // Uses the steady clock directly, not clock_, because the program start was taken from it and a
  // clock passed in may have another origin.
  if (stepCpuMs_.size() == 1) {
    firstFrameMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_programStart)
            .count();
  }
  if (!drawn_) return;
  if (const engine::RenderSystem* render = engine::RenderSystem::Find(world_))
    drawCalls_.push_back(render->stats().drawCalls);
}

FrameStatsReport FrameStatsRecorder::Report() const {
  FrameStatsReport r;
  r.frames = static_cast<int64_t>(stepCpuMs_.size());
  r.drawn = drawn_;
  // PercentilesOf sorts in place, while the position in frameWallMs_ encodes the frame number, so
  // copies are sorted instead.
  std::vector<double> cpu = stepCpuMs_, wall = frameWallMs_, calls = drawCalls_;
  {
    std::vector<size_t> order(frameWallMs_.size());
    for (size_t i = 0; i < order.size(); ++i)
      order[i] = i;
    const size_t kept = std::min<size_t>(3, order.size());
    // Sorts indices rather than times, so each time stays tied to its frame. With times 16, 40, 20
    // the order becomes 1, 2, 0, reported as frames 2, 3, 1.
    std::partial_sort(order.begin(), order.begin() + kept, order.end(),
                      [&](size_t a, size_t b) { return frameWallMs_[a] > frameWallMs_[b]; });
    for (size_t k = 0; k < kept; ++k)  // frameWallMs_[i] is frame i + 1's
      r.slowestFrames.push_back({static_cast<int64_t>(order[k] + 1), frameWallMs_[order[k]]});
  }
  r.stepCpuMs = PercentilesOf(cpu);
  r.frameWallMs = PercentilesOf(wall);
  r.drawCalls = PercentilesOf(calls);
  r.simulatedSeconds = started_ ? world_.time().time - timeAtStart_ : 0.0;
  // The clock is read now, so a later call also counts the time since the last frame.
  r.wallSeconds = started_ ? std::chrono::duration<double>(clock_() - start_).count() : 0.0;
  // Ten simulated seconds in two wall seconds give 5; the guard avoids dividing by zero when no
  // frame was begun.
  r.realTimeFactor = r.wallSeconds > 0 ? r.simulatedSeconds / r.wallSeconds : 0.0;
  r.peakMemoryMb = PeakMemoryMb();
  r.firstFrameMs = firstFrameMs_;
  r.frameZeroWallMs = frameZeroWallMs_;
  r.cores = UsableCores();
  return r;
}

std::string FrameStatsRecorder::Format(const FrameStatsReport& r) {
  std::string out;
  char text[200];
  std::snprintf(text, sizeof text, "stats: %lld frames, %s, %d cores\n",
                static_cast<long long>(r.frames), r.drawn ? "drawn" : "headless", r.cores);
  out += text;
  out += Line("step cpu", r.stepCpuMs, "ms");
  if (r.drawn) {
    out += Line("frame wall", r.frameWallMs, "ms from frame 1 on");
    // No newline here: the slowest frames are appended to the same line, and the line break
    // follows the loop even when the list is empty.
    std::snprintf(text, sizeof text, "stats: frame 0 wall     %8.3f ms (left out of frame wall)",
                  r.frameZeroWallMs);
    out += text;
    for (size_t k = 0; k < r.slowestFrames.size(); ++k) {
      std::snprintf(text, sizeof text, "%s frame %lld %.1f ms", k == 0 ? "; slowest:" : ",",
                    static_cast<long long>(r.slowestFrames[k].frame), r.slowestFrames[k].wallMs);
      out += text;
    }
    out += "\n";
    out += Line("draw calls", r.drawCalls, "per frame");
  }
  std::snprintf(text, sizeof text,
                "stats: simulated %.2f s in %.3f s wall: %.1fx real time; peak memory %.1f MB; "
                "first frame done %.1f ms after start\n",
                r.simulatedSeconds, r.wallSeconds, r.realTimeFactor, r.peakMemoryMb,
                r.firstFrameMs);
  out += text;
  return out;
}

std::string FrameStatsRecorder::ToJson(const FrameStatsReport& r) {
  // The leading :: is needed because this member's name hides the helper of the same name. The
  // ordered type keeps the keys in the order written.
  nlohmann::ordered_json j = {{"frames", r.frames},
                              {"drawn", r.drawn},
                              {"cores", r.cores},
                              {"stepCpuMs", ::ToJson(r.stepCpuMs)}};
  if (r.drawn) {
    j["frameWallMs"] = ::ToJson(r.frameWallMs);
    j["frameZeroWallMs"] = r.frameZeroWallMs;
    nlohmann::ordered_json slowest = nlohmann::ordered_json::array();
    for (const FrameStatsReport::SlowFrame& f : r.slowestFrames)
      slowest.push_back({{"frame", f.frame}, {"wallMs", f.wallMs}});
    j["slowestFrames"] = slowest;
    j["drawCalls"] = ::ToJson(r.drawCalls);
  }
  j["simulatedSeconds"] = r.simulatedSeconds;
  j["wallSeconds"] = r.wallSeconds;
  j["realTimeFactor"] = r.realTimeFactor;
  j["peakMemoryMb"] = r.peakMemoryMb;
  j["firstFrameMs"] = r.firstFrameMs;
  return j.dump(2) + "\n";
}
