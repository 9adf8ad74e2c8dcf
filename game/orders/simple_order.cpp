/*
 * Copies an order's part kinds and counts into plain data, writes them as JSON text and reads that
 * text back. WriteJson prints whatever Assign copied, without checking it. FromJson fills a local
 * SimpleOrder and returns it only after the list, kind, type and range checks have passed, so the
 * caller gets a whole order or nullopt with one reason.
 */
#include "game/orders/simple_order.h"

#include <fmt/format.h>

#include <iterator>
#include <utility>

#include "engine/storage/json_util.h"
#include "game/items/resource_item_name_enum.h"
#include "game/orders/order_info.h"

SimpleOrder::SimpleOrder(const OrderInfo& order) {
  Assign(order);
}

void SimpleOrder::Assign(const OrderInfo& order) {
  parts.clear();
  for (const OrderInfoPart& part : order.orderList)
    parts.push_back({part.resourceType, part.resourceCount_default, part.currentResourceCount});
  isLevelUp = order.isLevelUp;
}

std::string SimpleOrder::ToJson() const {
  std::string text;
  WriteJson(text);
  return text;
}

void SimpleOrder::WriteJson(std::string& out) const {
  // Integers and a literal only, so the text is written by hand: the same bytes the JSON
  // writer gives, without building a document per delivery step.
  out.clear();
  // The iterator refers to the string itself and appends at its end, so it stays usable while the
  // += lines below also grow `out`.
  auto sink = std::back_inserter(out);
  out += "{\"parts\":[";
  for (size_t i = 0; i < parts.size(); ++i) {
    const SimpleOrderPart& part = parts[i];
    if (i > 0) out += ',';
    fmt::format_to(sink,
                   "{{\"resourceType\":{0},\"resourceCount_default\":{1},"
                   "\"currentResourceCount\":{2}}}",
                   static_cast<int32_t>(part.resourceType), part.resourceCount_default,
                   part.currentResourceCount);
  }
  out += "],\"isLevelUp\":";
  out += isLevelUp ? "true}" : "false}";
}

std::optional<SimpleOrder> SimpleOrder::FromJson(std::string_view text, std::string& problem) {
  const std::optional<engine::JsonRecord> record = engine::JsonRecord::Parse(text);
  if (!record) {
    problem = "not a JSON object";
    return std::nullopt;
  }
  // Has is asked first so that the member is indexed only when it exists.
  if (!record->Has("parts") || !record->Value()["parts"].is_array()) {
    problem = "no 'parts' list";
    return std::nullopt;
  }
  SimpleOrder order;
  for (const engine::JsonRecord& entry : record->GetArray("parts")) {
    const int32_t kind = entry.GetInt("resourceType");
    // Once the record holds a problem the kind is no longer judged. The loop runs on, and the
    // first recorded problem becomes the reason below.
    if (!record->HasProblems() && ToString(static_cast<ResourceItemNameEnum>(kind)).empty()) {
      problem = "unknown resourceType " + std::to_string(kind) + " (kinds: " +
                ResourceItemNamesText() + ")";
      return std::nullopt;
    }
    order.parts.push_back({static_cast<ResourceItemNameEnum>(kind),
                           entry.GetInt("resourceCount_default"),
                           entry.GetInt("currentResourceCount")});
  }
  order.isLevelUp = record->GetBool("isLevelUp");
  if (record->HasProblems()) {
    problem = record->Problems().front();
    return std::nullopt;
  }
  for (size_t i = 0; i < order.parts.size(); ++i) {
    // Each pass overwrites `problem`, so it is empty after the last good part. Ranges come after
    // the type check, so the value of a failed read is not judged here.
    problem = CountProblem(order.parts[i], i);
    if (!problem.empty()) return std::nullopt;
  }
  return order;
}

std::string SimpleOrder::CountProblem(const SimpleOrderPart& part, size_t index) {
  const std::pair<const char*, int32_t> counts[] = {
      {"resourceCount_default", part.resourceCount_default},
      {"currentResourceCount", part.currentResourceCount}};
  // Both limits are allowed: 0 and 1000000 pass, -1 and 1000001 do not. When both counts are bad,
  // resourceCount_default is the one named.
  for (const auto& [name, value] : counts)
    if (value < 0 || value > kMaxPartCount)
      return fmt::format("part {0}: {1} {2} is outside 0..{3}", index + 1, name, value,
                         kMaxPartCount);
  return {};
}
