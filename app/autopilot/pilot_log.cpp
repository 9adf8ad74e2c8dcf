/*
 * Turns order levels reported from outside into a running count of completed orders, and formats
 * the progress and summary lines.
 */
#include "app/autopilot/pilot_log.h"

#include <algorithm>
#include <cstdio>

namespace autopilot {

bool PilotLog::Note(engine::ObjectId manager, const std::string& site, int32_t level,
                    double seconds, int32_t cash) {
  auto it =
      std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.manager == manager; });
  if (it == seen_.end()) {
    seen_.push_back({manager, level});
    return false;
  }
  // The stored level never falls: after 5, a report of 3 and then 5 again counts nothing twice.
  if (level <= it->level) return false;
  // A jump from 2 to 5 adds 3 orders but still writes a single line.
  ordersDone_ += level - it->level;
  it->level = level;
  if (onProgress) {
    char line[200];
    // A long site name is cut to fit the buffer, not written past it.
    std::snprintf(line, sizeof line,
                  "autopilot: %.1f s  order done  %s (now at order %d)  cash %d  orders %d",
                  seconds, site.c_str(), level, cash, ordersDone_);
    onProgress(line);
  }
  return true;
}

std::string PilotLog::SummaryLine(const Summary& s) {
  char line[200];
  std::snprintf(line, sizeof line,
                "autopilot: %.1f s simulated, orders done %d, sites complete %d/%d, cash %d, "
                "items harvested %d",
                s.seconds, s.ordersDone, s.sitesComplete, s.sitesTotal, s.cash, s.itemsHarvested);
  return line;
}

}  // namespace autopilot
