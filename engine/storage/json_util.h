#pragma once
// JSON helpers for stored values: compact writing that keeps member order, the string-to-int
// map of stored inventories, and a soft reader for plain records (order snapshots).
// Nothing here throws on bad input.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// Item name to count, in the map's own order.
using IntMap = std::vector<std::pair<std::string, int32_t>>;

/// Compact JSON text: no spaces or line breaks, object members in their stored order.
/// Strings use standard JSON escaping: '"', '\\' and control characters are escaped
/// (\n, \t, ... or \u00XX); other characters, non-ASCII included, are written as raw UTF-8.
/// Invalid UTF-8 in a string is replaced by U+FFFD rather than failing.
std::string WriteCompactJson(const nlohmann::ordered_json& value);

/// One JSON object whose members are the names with their counts as JSON integers, in the
/// given order, zero counts included: {"red":3,"green":0,"blue":120}. A repeated name keeps
/// its first position and takes its last count.
std::string WriteIntMap(std::span<const std::pair<std::string, int32_t>> entries);
/// The same text written into `out` (replacing what it held), reusing its storage: for a map
/// of a few dozen distinct names of printable ASCII without '"' or '\\' (item names) it
/// allocates nothing once `out` has held a text as long. Other maps take the general path.
void WriteIntMap(std::span<const std::pair<std::string, int32_t>> entries, std::string& out);

/// Reads the text written by WriteIntMap. nullopt for empty text, malformed JSON, a value that
/// is not an object, or any member whose value is not an integer in the int32 range (3.0, "3",
/// true and null all fail): the whole parse fails rather than loading part of a map.
/// "{}" gives an empty map. A repeated name keeps its first position and takes its last value.
std::optional<IntMap> ParseIntMap(std::string_view text);

/// Read access to one plain JSON record by field name, with typed getters that fall back to a
/// default and note what was wrong instead of failing. Records returned by GetArray share the
/// problem list of the record they came from, with paths such as "parts[1].kind".
///
///   auto rec = JsonRecord::Parse(text);
///   if (!rec) return;                          // not JSON, or not an object
///   for (const JsonRecord& p : rec->GetArray("parts")) Use(p.GetInt("kind"));
///   bool up = rec->GetBool("enabled");
///   if (rec->HasProblems()) log::Warning("orders: {}", rec->Problems().front());
class JsonRecord {
 public:
  /// nullopt when `text` is empty, not JSON, or not a JSON object.
  static std::optional<JsonRecord> Parse(std::string_view text);
  /// Wraps a value (copied). A value that is not an object is noted as a problem and reads
  /// every field as missing, without further notes.
  explicit JsonRecord(nlohmann::ordered_json value);

  /// True when the field is present (of any type, null included).
  bool Has(std::string_view field) const;
  /// An integer in the int32 range; other numbers (3.5, 3.0) and other types are wrong.
  int32_t GetInt(std::string_view field, int32_t fallback = 0) const;
  /// Any JSON number, narrowed to float.
  float GetFloat(std::string_view field, float fallback = 0.0f) const;
  std::string GetString(std::string_view field, std::string_view fallback = {}) const;
  bool GetBool(std::string_view field, bool fallback = false) const;
  /// The elements of an array field, each as a record; empty when missing or not an array.
  std::vector<JsonRecord> GetArray(std::string_view field) const;

  /// Notes such as "missing field 'enabled'" or "field 'parts[0].kind' is not an
  /// integer", in the order the getters met them.
  const std::vector<std::string>& Problems() const { return *problems_; }
  bool HasProblems() const { return !problems_->empty(); }
  /// The wrapped value itself.
  const nlohmann::ordered_json& Value() const { return *value_; }

 private:
  JsonRecord(std::shared_ptr<const nlohmann::ordered_json> root,
             const nlohmann::ordered_json* value, std::string path,
             std::shared_ptr<std::vector<std::string>> problems);
  // The field's value, or nullptr (noting a missing field on an object).
  const nlohmann::ordered_json* Find(std::string_view field) const;
  void WrongType(std::string_view field, const char* expected) const;
  std::string FieldPath(std::string_view field) const;

  std::shared_ptr<const nlohmann::ordered_json> root_;  // keeps value_ alive
  const nlohmann::ordered_json* value_;
  std::string path_;  // "" at the top, "parts[1]" below
  std::shared_ptr<std::vector<std::string>> problems_;
};

}  // namespace engine
