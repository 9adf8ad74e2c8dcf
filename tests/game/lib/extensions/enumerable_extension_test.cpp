#include "game/lib/extensions/enumerable_extension.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "engine/math/random.h"

using Korvale::Extensions::EnumerableExtension;

namespace {

const std::vector<std::string> kNames = {"brick", "stone", "log", "woodPlank", "cash"};

TEST(EnumerableExtensionTest, ShuffleKeepsEveryElementOnceAndLeavesTheSourceAlone) {
  const std::vector<std::string> source = kNames;
  engine::Rng rng(7);
  std::vector<std::string> shuffled = EnumerableExtension::Shuffle(source, rng);
  EXPECT_EQ(source, kNames);
  std::sort(shuffled.begin(), shuffled.end());
  std::vector<std::string> sorted = kNames;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(shuffled, sorted);
}

TEST(EnumerableExtensionTest, TheSameSeedGivesTheSameOrderAndOtherSeedsGiveEveryOrder) {
  engine::Rng a(42);
  engine::Rng b(42);
  EXPECT_EQ(EnumerableExtension::Shuffle(kNames, a), EnumerableExtension::Shuffle(kNames, b));

  // Over many seeds, each of the 6 orders of three elements comes up, none far from a sixth.
  const std::vector<int> three = {1, 2, 3};
  std::map<std::vector<int>, int> seen;
  constexpr int kRuns = 6000;
  for (int seed = 0; seed < kRuns; ++seed) {
    engine::Rng rng(static_cast<uint64_t>(seed));
    ++seen[EnumerableExtension::Shuffle(three, rng)];
  }
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [order, count] : seen) {
    EXPECT_GT(count, kRuns / 6 - 150) << order[0] << order[1] << order[2];
    EXPECT_LT(count, kRuns / 6 + 150) << order[0] << order[1] << order[2];
  }
}

TEST(EnumerableExtensionTest, EachElementDrawsItsOwnKeyFromTheGenerator) {
  // A shuffle of n elements takes four draws each, so what follows it in a seeded run does not
  // depend on what the elements are.
  engine::Rng shuffled(3);
  engine::Rng plain(3);
  EnumerableExtension::Shuffle(std::list<int>{9, 8, 7}, shuffled);
  for (int i = 0; i < 12; ++i)
    plain.NextU32();
  EXPECT_EQ(shuffled.NextU32(), plain.NextU32());
}

TEST(EnumerableExtensionTest, PickRandomTakesTheFirstOfAShuffle) {
  struct Case {
    int count;
    size_t expected;
  };
  const Case cases[] = {{0, 0}, {-2, 0}, {1, 1}, {3, 3}, {5, 5}, {9, 5}};
  for (const Case& c : cases) {
    engine::Rng pick(11);
    engine::Rng whole(11);
    const std::vector<std::string> picked = EnumerableExtension::PickRandom(kNames, c.count, pick);
    std::vector<std::string> prefix = EnumerableExtension::Shuffle(kNames, whole);
    prefix.resize(c.expected);
    EXPECT_EQ(picked, prefix) << "count " << c.count;
  }
}

TEST(EnumerableExtensionTest, PickRandomOfOneIsTheShufflesFirstAndEmptyHasNone) {
  engine::Rng pick(5);
  engine::Rng whole(5);
  EXPECT_EQ(EnumerableExtension::PickRandom(kNames, pick),
            EnumerableExtension::Shuffle(kNames, whole).front());
  EXPECT_EQ(EnumerableExtension::PickRandom(std::vector<int>{}, pick), std::nullopt);

  // The shared generator is the default, so a seeded game picks the same every run.
  engine::Random::InitState(21);
  const std::string first = *EnumerableExtension::PickRandom(kNames);
  engine::Random::InitState(21);
  EXPECT_EQ(*EnumerableExtension::PickRandom(kNames), first);
}

}  // namespace
