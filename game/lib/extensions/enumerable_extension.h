#pragma once
// EnumerableExtension: random order and random picks over any sequence, drawn from a seedable
// generator so that a seeded run gives the same picks every time.
//
//   std::vector<int> order = EnumerableExtension::Shuffle(items);          // every element once
//   std::vector<int> two = EnumerableExtension::PickRandom(items, 2);      // first 2 of a shuffle
//   std::optional<int> one = EnumerableExtension::PickRandom(items);       // nullopt when empty
//
// Shuffle gives each element a fresh 128-bit random key (four draws of the generator, taken in
// the sequence's order) and sorts by it, so a shuffle of n elements always advances the
// generator by 4n draws, whatever the elements are. The source is copied, never changed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

#include "engine/math/random.h"

namespace Korvale::Extensions {

class EnumerableExtension {
 public:
  EnumerableExtension() = delete;

  /// The elements of `source` in an order given by one fresh random key per element.
  template <std::ranges::input_range Source>
  static auto Shuffle(const Source& source, engine::Rng& rng = engine::Random::Shared()) {
    using T = std::ranges::range_value_t<Source>;
    std::vector<std::pair<Key, T>> keyed;
    if constexpr (std::ranges::sized_range<Source>) keyed.reserve(std::ranges::size(source));
    for (const auto& element : source)
      keyed.emplace_back(NextKey(rng), element);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> out;
    out.reserve(keyed.size());
    for (auto& entry : keyed)
      out.push_back(std::move(entry.second));
    return out;
  }

  /// The first `count` elements of a shuffle of `source`: all of them when `count` is larger
  /// than the sequence, none when it is 0 or less. The whole source is shuffled either way.
  template <std::ranges::input_range Source>
  static auto PickRandom(const Source& source, int count,
                         engine::Rng& rng = engine::Random::Shared()) {
    auto shuffled = Shuffle(source, rng);
    const size_t keep = count <= 0 ? 0 : std::min(shuffled.size(), static_cast<size_t>(count));
    shuffled.erase(shuffled.begin() + static_cast<std::ptrdiff_t>(keep), shuffled.end());
    return shuffled;
  }

  /// The one element of PickRandom(source, 1); nullopt for an empty source, which is the
  /// caller's error to handle.
  template <std::ranges::input_range Source>
  static std::optional<std::ranges::range_value_t<Source>> PickRandom(
      const Source& source, engine::Rng& rng = engine::Random::Shared()) {
    auto picked = PickRandom(source, 1, rng);
    if (picked.empty()) return std::nullopt;
    return std::move(picked.front());
  }

 private:
  struct Key {
    uint64_t high = 0;
    uint64_t low = 0;
    friend bool operator<(const Key& a, const Key& b) {
      return a.high != b.high ? a.high < b.high : a.low < b.low;
    }
  };

  // One draw per statement: the order of the draws is fixed, so the keys are reproducible.
  static Key NextKey(engine::Rng& rng) {
    uint64_t words[4];
    for (uint64_t& word : words)
      word = rng.NextU32();
    return {(words[0] << 32) | words[1], (words[2] << 32) | words[3]};
  }
};

}  // namespace Korvale::Extensions
