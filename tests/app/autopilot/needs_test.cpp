// What an order still misses against what the vehicle holds: items before cash, what is held
// counted as useful, and a stored count near the int range's end summed without wrapping.
#include "app/autopilot/needs.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/items/resource_item_name_enum.h"
#include "game/orders/order_info.h"

namespace {

// One line of an order for the tables below: a kind and the count still to deliver.
struct Part {
  ResourceItemNameEnum kind;
  int32_t missing;
};

// Builds an order whose lines keep the sequence of `parts`, which matters because the first
// missing item kind is the one expected to be fetched. Counts go in unchecked, so a test can pass
// 0, a negative or the int32 maximum.
std::unique_ptr<OrderInfo> Order(const std::vector<Part>& parts) {
  auto info = std::make_unique<OrderInfo>();
  for (const Part& p : parts) {
    OrderInfoPart part;
    part.resourceType = p.kind;
    part.resourceCount_default = p.missing;
    part.currentResourceCount = p.missing;
    info->orderList.push_back(part);
  }
  return info;
}

using E = ResourceItemNameEnum;

TEST(AutopilotNeedsTest, WhatTheOrderMissesAgainstWhatIsHeld) {
  // `useful` counts held units up to what each part asks, so 12 logs held against 8 asked give 8.
  // `wanted` is what the fetched kind still lacks; with everything covered, `fetch` is empty and
  // `wanted` 0. In "cash last", 5 bricks and 7 cash make 12 useful, and 20 − 7 leaves 13 cash to
  // fetch.
  struct Case {
    const char* what;
    std::vector<Part> parts;
    std::map<std::string, int> held;
    int useful;
    bool coveredAll;
    const char* fetch;
    int wanted;
    bool fetchIsCash;
  };
  const Case cases[] = {
      {"nothing held", {{E::log, 8}}, {}, 0, false, "log", 8, false},
      {"part held", {{E::log, 8}}, {{"log", 3}}, 3, false, "log", 5, false},
      {"all held, more than asked", {{E::log, 8}}, {{"log", 12}}, 8, true, "", 0, false},
      {"a done part is passed over", {{E::log, 0}, {E::stone, 4}}, {}, 0, false, "stone", 4, false},
      {"items before cash", {{E::cash, 20}, {E::brick, 5}}, {}, 0, false, "brick", 5, false},
      {"cash last",
       {{E::brick, 5}, {E::cash, 20}},
       {{"brick", 5}, {"cash", 7}},
       12,
       false,
       "cash",
       13,
       true},
      {"the first missing item kind", {{E::log, 2}, {E::stone, 2}}, {}, 0, false, "log", 2, false},
  };
  for (const Case& c : cases) {
    const auto info = Order(c.parts);
    const autopilot::OrderNeeds needs =
        autopilot::NeedsOf(*info, "cash", [&](const std::string& kind) {
          // A kind absent from `held` counts as 0 held.
          const auto it = c.held.find(kind);
          return it == c.held.end() ? 0 : it->second;
        });
    EXPECT_EQ(needs.useful, c.useful) << c.what;
    EXPECT_EQ(needs.coveredAll, c.coveredAll) << c.what;
    EXPECT_EQ(needs.fetch, c.fetch) << c.what;
    EXPECT_EQ(needs.fetchWanted, c.wanted) << c.what;
    EXPECT_EQ(needs.fetchIsCash, c.fetchIsCash) << c.what;
  }
}

TEST(AutopilotNeedsTest, TheCashKindIsTheOneNamedNotAFixedName) {
  // A level that pays in another kind: that kind comes last, the others are items.
  const auto info = Order({{E::cash, 3}, {E::stone, 2}});
  // With "stone" named as the cash kind, the fetch must be "cash", an ordinary item here; a fixed
  // "cash" name would give "stone" instead.
  const autopilot::OrderNeeds needs =
      autopilot::NeedsOf(*info, "stone", [](const std::string&) { return 0; });
  EXPECT_EQ(needs.fetch, "cash");
  EXPECT_FALSE(needs.fetchIsCash);
}

TEST(AutopilotNeedsTest, MissingIsSummedWideAndCapped) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // The negative count adds nothing: 3 + 4 gives 7, where a plain sum would give 5.
  EXPECT_EQ(autopilot::Missing(*Order({{E::log, 3}, {E::stone, -2}, {E::brick, 4}})), 7);
  // Twice the maximum does not fit in 32 bits, so the sum must stop at the maximum.
  EXPECT_EQ(autopilot::Missing(*Order({{E::log, kMax}, {E::stone, kMax}})), kMax);
}

}  // namespace
