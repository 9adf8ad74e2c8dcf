#pragma once
// SimpleOrder: the stored snapshot of an order, the parts' kinds and counts without their
// templates. Written as one compact JSON object with the members in this order:
//
//   {"parts":[{"resourceType":0,"resourceCount_default":20,"currentResourceCount":7}],
//    "isLevelUp":false}
//
// (on one line, without spaces). Reading matches members by name and refuses text whose
// members are missing, of the wrong type or out of range (a count below 0 or above
// kMaxPartCount), so a damaged snapshot is never half loaded.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/items/resource_item_name_fwd.h"

class OrderInfo;

struct SimpleOrderPart {
  ResourceItemNameEnum resourceType{};
  int32_t resourceCount_default = 0;
  int32_t currentResourceCount = 0;
};

struct SimpleOrder {
  /// The most one part may ask for or miss. Far above any site's order, and low enough that
  /// sums of counts over a few parts stay inside the int range.
  static constexpr int32_t kMaxPartCount = 1000000;

  std::vector<SimpleOrderPart> parts;
  bool isLevelUp = false;

  SimpleOrder() = default;
  /// One part per part of `order`, in order, and the order's isLevelUp.
  explicit SimpleOrder(const OrderInfo& order);

  /// Becomes the snapshot of `order`, reusing the part list's storage.
  void Assign(const OrderInfo& order);
  /// The compact JSON text.
  std::string ToJson() const;
  /// Replaces `out` with the compact JSON text; allocates nothing once `out` has grown.
  void WriteJson(std::string& out) const;
  /// The snapshot in `text`; nullopt with the reason in `problem` when the text is not JSON,
  /// lacks a member, holds a wrong type, a kind outside the enumeration or a count outside
  /// 0..kMaxPartCount.
  static std::optional<SimpleOrder> FromJson(std::string_view text, std::string& problem);
  /// The first count of `part` outside 0..kMaxPartCount as a reason ("part 2:
  /// currentResourceCount 2147483647 is outside 0..1000000"); empty when both are in range.
  /// `index` is 0-based; the reason counts from 1.
  static std::string CountProblem(const SimpleOrderPart& part, size_t index);
};
