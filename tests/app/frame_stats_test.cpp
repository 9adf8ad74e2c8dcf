/*
 * Checks the frame timing figures from raw samples to printed and JSON output. A recorder is
 * driven by BeginFrame and EndFrame around a world step, Report turns what it gathered into
 * figures, and the static Format and ToJson render that report. Wall time runs from one BeginFrame
 * to the next, so another BeginFrame has to follow the last frame whose wall time is wanted.
 * Option parsing is checked for the switches that turn the statistics on.
 */
#include "app/frame_stats.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "app/options.h"
#include "engine/core/world.h"

namespace {

// Nearest rank picks an actual sample, with no interpolation: of four sorted values p50 is rank
// 0.5 * 4 = 2, giving 2, and p90 is rank 3.6 rounded up to 4, giving 4. Empty input gives zeros.
TEST(FrameStats, PercentilesByNearestRank) {
  struct Case {
    std::vector<double> values;
    Percentiles expected;
  };
  std::vector<double> hundred;
  // Filled from 100 down to 1, so the expected figures come out only if the samples are ranked by
  // value.
  for (int i = 100; i >= 1; --i)
    hundred.push_back(i);
  const Case cases[] = {
      {{}, {0, 0, 0, 0}},
      {{7}, {7, 7, 7, 7}},
      {{3, 1, 2, 4}, {2, 4, 4, 4}},
      {hundred, {50, 90, 99, 100}},
  };
  for (Case c : cases) {
    const Percentiles p = PercentilesOf(c.values);
    EXPECT_EQ(p.p50, c.expected.p50);
    EXPECT_EQ(p.p90, c.expected.p90);
    EXPECT_EQ(p.p99, c.expected.p99);
    EXPECT_EQ(p.max, c.expected.max);
  }
}

TEST(FrameStats, HeadlessRunReportsStepTimesAndSimulatedSeconds) {
  engine::World world;
  FrameStatsRecorder stats(world, false);
  for (int i = 0; i < 30; ++i) {
    stats.BeginFrame();
    world.Step(0.5f);  // capped to a third of a second per frame
    stats.EndFrame();
  }
  const FrameStatsReport r = stats.Report();
  EXPECT_EQ(r.frames, 30);
  EXPECT_FALSE(r.drawn);
  // 30 steps of 1/3 s make 10 s; uncapped they would make 15.
  EXPECT_NEAR(r.simulatedSeconds, 10.0, 1e-3) << "thirty capped frames";
  EXPECT_GE(r.stepCpuMs.max, r.stepCpuMs.p50);
  EXPECT_GT(r.peakMemoryMb, 0);
  EXPECT_GT(r.firstFrameMs, 0);

  const std::string text = FrameStatsRecorder::Format(r);
  EXPECT_NE(text.find("stats: 30 frames, headless"), std::string::npos) << text;
  EXPECT_NE(text.find("step cpu"), std::string::npos) << text;
  EXPECT_EQ(text.find("draw calls"), std::string::npos) << "nothing was drawn";

  const auto json = nlohmann::json::parse(FrameStatsRecorder::ToJson(r));
  EXPECT_EQ(json["frames"], 30);
  for (const char* key : {"p50", "p90", "p99", "max"})
    EXPECT_TRUE(json["stepCpuMs"].contains(key)) << key;
  EXPECT_FALSE(json.contains("drawCalls"));
  for (const char* key :
       {"simulatedSeconds", "wallSeconds", "realTimeFactor", "peakMemoryMb", "firstFrameMs"})
    EXPECT_TRUE(json.contains(key)) << key;
}

// Frame 0 draws everything for the first time: its wall time is reported apart, and the frame
// wall figures start at frame 1.
TEST(FrameStats, FrameZeroIsLeftOutOfTheFrameWallFigures) {
  engine::World world;
  // Frame 0 takes 200 ms, frame 3 takes 30 ms, the others 10 ms.
  const double frameMs[] = {200, 10, 10, 30, 10, 10};
  std::chrono::steady_clock::time_point now{};
  // The recorder reads time through this reference to now, so now must outlive it.
  FrameStatsRecorder stats(world, true, [&] { return now; });
  for (double ms : frameMs) {
    stats.BeginFrame();
    world.Step(1.0f / 60);
    stats.EndFrame();
    // Time moves after EndFrame, between frames, and still counts towards the frame just ended.
    now += std::chrono::microseconds(static_cast<int64_t>(ms * 1000));
  }
  stats.BeginFrame();  // the start of a last frame closes frame 5
  const FrameStatsReport r = stats.Report();
  // Frames 1 to 5 sort to 10, 10, 10, 10, 30, so rank 3 gives the median 10.
  EXPECT_DOUBLE_EQ(r.frameWallMs.max, 30);
  EXPECT_DOUBLE_EQ(r.frameWallMs.p50, 10);
  EXPECT_DOUBLE_EQ(r.frameZeroWallMs, 200);
  ASSERT_EQ(r.slowestFrames.size(), 3u);
  EXPECT_EQ(r.slowestFrames[0].frame, 3);
  EXPECT_DOUBLE_EQ(r.slowestFrames[0].wallMs, 30);
  const std::string text = FrameStatsRecorder::Format(r);
  // The match stops before the second frame's number, as the remaining frames tie at 10 ms.
  EXPECT_NE(text.find("frame 0 wall      200.000 ms (left out of frame wall); slowest: frame 3 "
                      "30.0 ms, frame "),
            std::string::npos)
      << text;
  const auto json = nlohmann::json::parse(FrameStatsRecorder::ToJson(r));
  EXPECT_EQ(json["frameZeroWallMs"], 200.0);
  EXPECT_EQ(json["frameWallMs"]["max"], 30.0);
  EXPECT_EQ(json["slowestFrames"][0]["frame"], 3);
  EXPECT_EQ(json["slowestFrames"][0]["wallMs"], 30.0);
}

TEST(FrameStats, OptionsTurnStatisticsOn) {
  std::string error;
  auto plain = ParseOptions({"--headless"}, error);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->stats);
  auto printed = ParseOptions({"--stats"}, error);
  ASSERT_TRUE(printed);
  EXPECT_TRUE(printed->stats);
  auto json = ParseOptions({"--stats-json", "out.json"}, error);
  ASSERT_TRUE(json);
  EXPECT_TRUE(json->stats) << "a JSON file implies the printed lines";
  EXPECT_EQ(json->statsJson, "out.json");
  EXPECT_FALSE(ParseOptions({"--stats-json"}, error));
}

}  // namespace
