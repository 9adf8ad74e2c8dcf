/*
 * Copies, remaps, writes and reads one order part for the field system, which lets `orderList` be
 * authored in an asset. The kind and the two counts pass through JSON; the template reference is
 * copied and remapped, but neither written nor accepted. Reading stops at the first bad member and
 * hands back an error text.
 */
#include "game/orders/order_info_part.h"

#include <limits>
#include <string>

#include "game/items/resource_item_name_enum.h"

namespace engine {

namespace {

// Takes a name or an integer and leaves `out` alone on failure. A number has to be one that
// ToString can name, so the accepted range follows the enumeration.
bool ReadKind(const nlohmann::json& in, ResourceItemNameEnum& out, std::string& error) {
  if (in.is_string()) {
    const auto kind = ResourceItemNameFromString(in.get<std::string>());
    if (kind) {
      out = *kind;
      return true;
    }
  } else if (in.is_number_integer()) {
    const int64_t value = in.get<int64_t>();
    if (!ToString(static_cast<ResourceItemNameEnum>(value)).empty() && value >= 0) {
      out = static_cast<ResourceItemNameEnum>(value);
      return true;
    }
  }
  error = "resourceType: expected a resource kind (0 to " +
          std::to_string(kResourceItemNameCount - 1) + " or " + ResourceItemNamesText() +
          "), got " + fields::Describe(in);
  return false;
}

bool ReadCount(const nlohmann::json& in, const char* member, int32_t& out, std::string& error) {
  // The range is tested on the 64-bit value before it is narrowed: 2147483648 is refused here,
  // while the cast alone would turn it into -2147483648. A count written as 8.0 is refused too,
  // since JSON reads it as a float.
  if (!in.is_number_integer() || in.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
      in.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
    error = std::string(member) + ": expected a whole number, got " + fields::Describe(in);
    return false;
  }
  out = static_cast<int32_t>(in.get<int64_t>());
  return true;
}

}  // namespace

FieldOps FieldTraits<OrderInfoPart>::MakeOps() {
  return {"order part",
          [](const void* src, void* dst) {
            *static_cast<OrderInfoPart*>(dst) = *static_cast<const OrderInfoPart*>(src);
          },
          [](void* f, const RefMapper& mapper) {
            auto& part = *static_cast<OrderInfoPart*>(f);
            part.resourceItem.MutableId() = mapper.Map(part.resourceItem.Id());
          },
          [](const void* f, nlohmann::ordered_json& out) {
            const auto& part = *static_cast<const OrderInfoPart*>(f);
            out = nlohmann::ordered_json::object();
            out["resourceType"] = static_cast<int32_t>(part.resourceType);
            out["resourceCount_default"] = part.resourceCount_default;
            out["currentResourceCount"] = part.currentResourceCount;
          },
          [](const nlohmann::json& in, void* f, LoadContext&, std::string& error) {
            if (!in.is_object()) {
              error = "expected an order part object, got " + fields::Describe(in);
              return false;
            }
            // Filled aside and assigned after the loop, so a failed load leaves the target as it
            // was. A member that is left out keeps its default, for example a count of 0.
            OrderInfoPart part;
            for (const auto& [member, value] : in.items()) {
              bool ok = false;
              if (member == "resourceType")
                ok = ReadKind(value, part.resourceType, error);
              else if (member == "resourceCount_default")
                ok = ReadCount(value, "resourceCount_default", part.resourceCount_default, error);
              else if (member == "currentResourceCount")
                ok = ReadCount(value, "currentResourceCount", part.currentResourceCount, error);
              else
                error = member + ": unknown member of an order part";
              if (!ok) return false;
            }
            *static_cast<OrderInfoPart*>(f) = part;
            return true;
          }};
}

}  // namespace engine
