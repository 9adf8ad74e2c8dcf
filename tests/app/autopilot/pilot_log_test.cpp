// The autopilot's books: a site's first level is only noted, a higher one counts the orders in
// between with one line in the game's format, and the summary line reads as the README shows.
#include "app/autopilot/pilot_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AutopilotPilotLogTest, CountsOrdersFromTheLevelsItSees) {
  autopilot::PilotLog log;
  std::vector<std::string> lines;
  log.onProgress = [&](const std::string& line) { lines.push_back(line); };
  const engine::ObjectId workshop{1, 1}, house{2, 1};
  EXPECT_FALSE(log.Note(workshop, "WorkshopSite", 1, 0.0, 0));  // where it starts
  EXPECT_FALSE(log.Note(house, "HouseSite", 3, 0.0, 0));        // done before it started
  EXPECT_FALSE(log.Note(workshop, "WorkshopSite", 1, 5.0, 0));
  EXPECT_TRUE(log.Note(workshop, "WorkshopSite", 2, 15.84, 12));
  EXPECT_FALSE(log.Note(house, "HouseSite", 2, 20.0, 12));  // a lower level counts nothing
  EXPECT_TRUE(log.Note(house, "HouseSite", 5, 30.0, 3));    // two at once
  EXPECT_EQ(log.ordersDone(), 3);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "autopilot: 15.8 s  order done  WorkshopSite (now at order 2)  cash 12  orders 1");
  EXPECT_EQ(lines[1],
            "autopilot: 30.0 s  order done  HouseSite (now at order 5)  cash 3  orders 3");
}

TEST(AutopilotPilotLogTest, TheSummaryLine) {
  autopilot::Summary s;
  s.seconds = 998.84;
  s.ordersDone = 6;
  s.sitesComplete = 5;
  s.sitesTotal = 5;
  s.cash = 5;
  s.itemsHarvested = 172;
  EXPECT_EQ(autopilot::PilotLog::SummaryLine(s),
            "autopilot: 998.8 s simulated, orders done 6, sites complete 5/5, cash 5, items "
            "harvested 172");
}

}  // namespace
