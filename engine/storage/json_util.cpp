/*
 * Writes and reads the stored JSON values through nlohmann's ordered_json, which keeps member
 * order. Maps have two writers that must give the same text: a general one that builds a JSON
 * object, and a direct one that appends characters for short lists of plain, distinct names.
 * JsonRecord reads fields softly, with each record holding a shared root, a pointer into it, its
 * path and a problem list shared with its child records.
 */
#include "engine/storage/json_util.h"

#include <charconv>
#include <limits>

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

bool IsInt32(const Json& v) {
  // Unsigned values are tested first and as uint64_t. Read as int64_t, 18446744073709551615 would
  // turn into -1 and pass the range check.
  if (v.is_number_unsigned()) {
    return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  }
  if (!v.is_number_integer()) return false;
  int64_t i = v.get<int64_t>();
  return i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
}

// Names written as they are between quotes: printable ASCII that JSON does not escape.
bool IsPlainName(std::string_view name) {
  // Bytes from 0x80 up are rejected whether char is signed or not: they are either negative, so
  // below 0x20, or above 0x7e.
  for (char c : name)
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  return true;
}

// Most names the direct writer takes: it checks them pairwise for repeats.
constexpr size_t kMaxDirectNames = 32;

bool IsDirectMap(std::span<const std::pair<std::string, int32_t>> entries) {
  // The cap bounds the pairwise check below: 32 names need at most 32 * 31 / 2 = 496 comparisons.
  if (entries.size() > kMaxDirectNames) return false;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!IsPlainName(entries[i].first)) return false;
    // A repeated name must go the general way, since the direct writer would emit it twice instead
    // of merging it.
    for (size_t j = 0; j < i; ++j)
      if (entries[j].first == entries[i].first) return false;
  }
  return true;
}

// Parses without exceptions; a discarded value means the text was not JSON.
Json ParseQuiet(std::string_view text) {
  return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace

std::string WriteCompactJson(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

std::string WriteIntMap(std::span<const std::pair<std::string, int32_t>> entries) {
  Json object = Json::object();
  // Indexing finds an existing member or appends a new one, so a=1, b=2, a=3 gives {"a":3,"b":2}.
  for (const auto& [name, count] : entries)
    object[name] = count;
  return WriteCompactJson(object);
}

void WriteIntMap(std::span<const std::pair<std::string, int32_t>> entries, std::string& out) {
  if (!IsDirectMap(entries)) {
    out = WriteIntMap(entries);
    return;
  }
  out.clear();
  out.push_back('{');
  for (const auto& [name, count] : entries) {
    // A size above 1 means a member already follows the opening brace, so a comma is due.
    if (out.size() > 1) out.push_back(',');
    out.push_back('"');
    out.append(name);
    out.append("\":");
    // The longest int32, -2147483648, takes 11 characters, so to_chars cannot run out of room
    // here.
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof(digits), count);
    out.append(digits, written.ptr);
  }
  out.push_back('}');
}

std::optional<IntMap> ParseIntMap(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Json parsed = ParseQuiet(text);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  IntMap out;
  out.reserve(parsed.size());
  for (const auto& [name, value] : parsed.items()) {
    // IsInt32 has to come before the cast below, which would otherwise cut larger values silently.
    if (!IsInt32(value)) return std::nullopt;
    out.emplace_back(name, static_cast<int32_t>(value.get<int64_t>()));
  }
  return out;
}

// ---- JsonRecord ----

std::optional<JsonRecord> JsonRecord::Parse(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Json parsed = ParseQuiet(text);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return JsonRecord(std::move(parsed));
}

// Passes nullptr as the value, which the private constructor reads as "the root itself"; the
// root's address is not known until make_shared has run.
JsonRecord::JsonRecord(nlohmann::ordered_json value)
    : JsonRecord(std::make_shared<const Json>(std::move(value)), nullptr, "",
                 std::make_shared<std::vector<std::string>>()) {}

// value_ is initialised from root_.get(), not from the moved-out parameter. This relies on root_
// being declared before value_ in the class.
JsonRecord::JsonRecord(std::shared_ptr<const Json> root, const Json* value, std::string path,
                       std::shared_ptr<std::vector<std::string>> problems)
    : root_(std::move(root)),
      value_(value != nullptr ? value : root_.get()),
      path_(std::move(path)),
      problems_(std::move(problems)) {
  if (!value_->is_object()) {
    problems_->push_back(path_.empty() ? std::string("the record is not an object")
                                       : "'" + path_ + "' is not an object");
  }
}

std::string JsonRecord::FieldPath(std::string_view field) const {
  return path_.empty() ? std::string(field) : path_ + "." + std::string(field);
}

const Json* JsonRecord::Find(std::string_view field) const {
  // No note is added here because the constructor already recorded once that this value is not an
  // object.
  if (!value_->is_object()) return nullptr;
  auto it = value_->find(std::string(field));
  if (it == value_->end()) {
    problems_->push_back("missing field '" + FieldPath(field) + "'");
    return nullptr;
  }
  // The pointer leads into the tree that root_ keeps alive, so it holds as long as a record shares
  // that root.
  return &*it;
}

void JsonRecord::WrongType(std::string_view field, const char* expected) const {
  problems_->push_back("field '" + FieldPath(field) + "' is not " + expected);
}

bool JsonRecord::Has(std::string_view field) const {
  // Looks the member up directly instead of through Find, so asking about an absent field records
  // no problem.
  return value_->is_object() && value_->contains(std::string(field));
}

int32_t JsonRecord::GetInt(std::string_view field, int32_t fallback) const {
  const Json* v = Find(field);
  if (v == nullptr) return fallback;
  if (!IsInt32(*v)) {
    WrongType(field, "a 32-bit integer");
    return fallback;
  }
  return static_cast<int32_t>(v->get<int64_t>());
}

float JsonRecord::GetFloat(std::string_view field, float fallback) const {
  const Json* v = Find(field);
  if (v == nullptr) return fallback;
  if (!v->is_number()) {
    WrongType(field, "a number");
    return fallback;
  }
  return static_cast<float>(v->get<double>());
}

std::string JsonRecord::GetString(std::string_view field, std::string_view fallback) const {
  const Json* v = Find(field);
  if (v == nullptr) return std::string(fallback);
  if (!v->is_string()) {
    WrongType(field, "a string");
    return std::string(fallback);
  }
  return v->get<std::string>();
}

bool JsonRecord::GetBool(std::string_view field, bool fallback) const {
  const Json* v = Find(field);
  if (v == nullptr) return fallback;
  if (!v->is_boolean()) {
    WrongType(field, "a bool");
    return fallback;
  }
  return v->get<bool>();
}

std::vector<JsonRecord> JsonRecord::GetArray(std::string_view field) const {
  std::vector<JsonRecord> out;
  const Json* v = Find(field);
  if (v == nullptr) return out;
  if (!v->is_array()) {
    WrongType(field, "an array");
    return out;
  }
  out.reserve(v->size());
  for (size_t i = 0; i < v->size(); ++i) {
    // Each child shares root_, so it may outlive the record it came from. An element that is not
    // an object still yields a record, whose constructor notes, for example, "'parts[1]' is not an
    // object".
    out.push_back(
        JsonRecord(root_, &(*v)[i], FieldPath(field) + "[" + std::to_string(i) + "]", problems_));
  }
  return out;
}

}  // namespace engine
