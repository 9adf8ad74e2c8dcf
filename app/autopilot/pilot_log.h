#pragma once
// PilotLog: the autopilot's books. It follows each site's order level, counts the orders
// completed while it played and the items it harvested, and writes the lines the headless
// runner prints:
//   "autopilot: <t> s  order done  <site> (now at order <n>)  cash <c>  orders <k>"
//   "autopilot: <t> s simulated, orders done N, sites complete A/B, cash C, items harvested H"
// It reads nothing from the scene itself: the front hands it what it saw.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace autopilot {

struct Summary {
  double seconds = 0;      ///< simulated time since the autopilot was installed
  int ordersDone = 0;      ///< orders completed while it played
  int sitesComplete = 0;   ///< building sites complete now (done before it started included)
  int sitesTotal = 0;      ///< building sites in the scene
  int32_t cash = 0;        ///< the player's cash count now
  int itemsHarvested = 0;  ///< items picked up from the ground
};

class PilotLog {
 public:
  /// One line per completed order.
  std::function<void(const std::string&)> onProgress;

  /// Notes the order level of the site whose order manager is `manager`, at `seconds` since
  /// the start. The first note of a manager only records its level; a higher level later
  /// counts the orders in between and writes a line. True when it counted any.
  bool Note(engine::ObjectId manager, const std::string& site, int32_t level, double seconds,
            int32_t cash);
  void AddHarvested(int items) { harvested_ += items; }

  int ordersDone() const { return ordersDone_; }
  int harvested() const { return harvested_; }

  static std::string SummaryLine(const Summary& s);

 private:
  struct Seen {
    engine::ObjectId manager;
    int32_t level;
  };
  std::vector<Seen> seen_;
  int ordersDone_ = 0;
  int harvested_ = 0;
};

}  // namespace autopilot
