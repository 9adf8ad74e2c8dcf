/*
 * Pins down the exact text and the failure rules of the JSON helpers that saves go through. The
 * map tests write name and count pairs to text, some into a reused buffer, and parse text back
 * into ordered pairs or nothing. The record tests parse an object and read its fields with typed
 * getters. A getter that cannot deliver returns its fallback and adds a line to a problem list
 * that the nested records share with their root. Each test stands alone, without files or common
 * fixtures.
 */
#include "engine/storage/json_util.h"

#include <gtest/gtest.h>

#include <climits>

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

TEST(JsonUtil, IntMapWritesTheExactStoredText) {
  // In sorted order these names would be brick, cash, log, so a writer that sorts its members
  // fails here as well as one that adds spaces.
  const IntMap map = {{"brick", 3}, {"log", 0}, {"cash", 120}};
  EXPECT_EQ(WriteIntMap(map), R"({"brick":3,"log":0,"cash":120})");
}

TEST(JsonUtil, IntMapKeepsOrderAndEdgeValues) {
  // Names out of alphabetical order and both ends of the int32 range, so a lost sign or a narrower
  // number type would show.
  const IntMap map = {{"z", INT32_MIN}, {"a", INT32_MAX}, {"m", -1}};
  EXPECT_EQ(WriteIntMap(map), R"({"z":-2147483648,"a":2147483647,"m":-1})");
  EXPECT_EQ(WriteIntMap(IntMap{}), "{}");
}

TEST(JsonUtil, NamesUseStandardEscaping) {
  const IntMap map = {{"a\"b", 1},
                      {"back\\slash", 2},
                      {"tab\tnl\n", 3},
                      {std::string("\x01", 1), 4},
                      {"caf\xC3\xA9", 5}};
  const std::string text = WriteIntMap(map);
  EXPECT_EQ(text,
            "{\"a\\\"b\":1,\"back\\\\slash\":2,\"tab\\tnl\\n\":3,\"\\u0001\":4,"
            "\"caf\xC3\xA9\":5}");
  EXPECT_EQ(ParseIntMap(text), map);  // and back
}

// Writing into a kept buffer gives exactly the text of WriteIntMap, whatever the names and
// whatever the buffer held before.
TEST(JsonUtil, IntMapIntoABufferWritesTheSameText) {
  IntMap many;
  // Counts run from -20 to 19, which covers both signs, zero and a change in digits, in a text
  // much longer than those before it.
  for (int i = 0; i < 40; ++i)
    many.emplace_back("item" + std::to_string(i), i - 20);
  // The empty map comes first, so the leftover text in the buffer must shrink to "{}". The map
  // with log twice gives {"log":3,"stone":2}. For the invalid byte FF only agreement of the two
  // writers is checked here, not a particular text.
  const std::vector<IntMap> maps = {
      {},
      {{"brick", 3}, {"log", 0}, {"cash", 120}},
      {{"z", INT32_MIN}, {"a", INT32_MAX}, {"m", -1}},
      {{"with space", 1}, {"~!#$%&'()*+,-./:;<=>?@[]^_`{|}", 2}},
      {{"a\"b", 1}, {"back\\slash", 2}, {"tab\t", 3}, {std::string("\x01", 1), 4}},
      {{"caf\xC3\xA9", 5}, {"bad\xFF", 6}, {"del\x7F", 7}},
      {{"log", 1}, {"stone", 2}, {"log", 3}},  // a repeat keeps its place, takes its last count
      {{"", 0}},
      many,
  };
  std::string out = "left over from an earlier, much longer text that must not survive";
  for (const IntMap& map : maps) {
    const std::string expected = WriteIntMap(map);
    // All maps share the same two checks, so the trace tells which one failed.
    SCOPED_TRACE(expected);
    WriteIntMap(map, out);
    EXPECT_EQ(out, expected);
  }
}

// Once the buffer has held a text as long, item-name maps are written in its own storage.
TEST(JsonUtil, IntMapIntoABufferKeepsItsStorage) {
  std::string out;
  // This first text is 39 characters long. The longest one in the loop, with 100000 twice, has 38,
  // so the buffer never has a reason to grow afterwards.
  WriteIntMap(IntMap{{"brick", 1000}, {"log", 1000}, {"cash", 100000}}, out);
  // An unchanged address and capacity together show that the string was neither reallocated nor
  // swapped for another one.
  const char* storage = out.data();
  const size_t room = out.capacity();
  for (int32_t count : {0, 7, 999, -5, 100000}) {
    WriteIntMap(IntMap{{"brick", count}, {"log", 3}, {"cash", count}}, out);
    EXPECT_EQ(out.data(), storage);
    EXPECT_EQ(out.capacity(), room);
  }
  EXPECT_EQ(out, R"({"brick":100000,"log":3,"cash":100000})");
}

TEST(JsonUtil, CompactJsonKeepsMemberOrder) {
  Json order = Json::object();
  order["parts"] = Json::array();
  Json part = Json::object();
  part["resourceType"] = 0;
  part["resourceCount_default"] = 20;
  part["currentResourceCount"] = 7;
  // push_back copies the part, so the same variable can be refilled for the second entry without
  // changing the first. Assigning to a name that exists keeps its place in the order.
  order["parts"].push_back(part);
  part["resourceType"] = 2;
  part["resourceCount_default"] = 6;
  part["currentResourceCount"] = 0;
  order["parts"].push_back(part);
  order["isLevelUp"] = false;
  EXPECT_EQ(
      WriteCompactJson(order),
      R"({"parts":[{"resourceType":0,"resourceCount_default":20,"currentResourceCount":7},)"
      R"({"resourceType":2,"resourceCount_default":6,"currentResourceCount":0}],"isLevelUp":false})");
}

TEST(JsonUtil, CompactJsonReplacesInvalidUtf8InsteadOfThrowing) {
  Json j = Json::object();
  // The literal is split because a hex escape takes every hex digit that follows: the b of "byte"
  // would otherwise become part of \xFF.
  j["name"] = std::string(
      "bad\xFF"
      "byte");
  // The bytes EF BF BD are U+FFFD, the replacement character. The library's dump throws on invalid
  // UTF-8 by default, so one odd name could otherwise stop a write.
  EXPECT_EQ(WriteCompactJson(j),
            "{\"name\":\"bad\xEF\xBF\xBD"
            "byte\"}");
}

TEST(JsonUtil, ParseIntMapReadsInOrder) {
  auto map = ParseIntMap(R"({"brick":3,"log":0,"cash":120})");
  ASSERT_TRUE(map.has_value());
  EXPECT_EQ(*map, (IntMap{{"brick", 3}, {"log", 0}, {"cash", 120}}));
  // Whitespace between tokens is fine when reading.
  EXPECT_EQ(ParseIntMap(" { \"b\" : -4 }\n"), (IntMap{{"b", -4}}));
  // An empty object is a success holding an empty map, which callers can tell from the nullopt of
  // a failed parse.
  EXPECT_EQ(ParseIntMap("{}"), IntMap{});
  EXPECT_EQ(ParseIntMap(R"({"big":2147483647,"small":-2147483648})"),
            (IntMap{{"big", INT32_MAX}, {"small", INT32_MIN}}));
}

TEST(JsonUtil, ParseIntMapRepeatedNameKeepsFirstPlaceAndLastValue) {
  // b takes the first place with 1, a follows with 2, then the second b overwrites the 1 with 3
  // without moving to the end.
  EXPECT_EQ(ParseIntMap(R"({"b":1,"a":2,"b":3})"), (IntMap{{"b", 3}, {"a", 2}}));
}

TEST(JsonUtil, ParseIntMapFailures) {
  EXPECT_EQ(ParseIntMap(""), std::nullopt);              // empty text
  EXPECT_EQ(ParseIntMap("   "), std::nullopt);           // only whitespace
  EXPECT_EQ(ParseIntMap("{\"brick\":3"), std::nullopt);  // cut short
  EXPECT_EQ(ParseIntMap("{brick:3}"), std::nullopt);     // not JSON
  EXPECT_EQ(ParseIntMap("{\"a\":1} x"), std::nullopt);   // trailing text
  EXPECT_EQ(ParseIntMap("{\"a\":1,}"), std::nullopt);    // trailing comma
  EXPECT_EQ(ParseIntMap("[1,2]"), std::nullopt);         // not an object
  // These three are valid JSON but not objects. The last is a string whose content merely looks
  // like an object.
  EXPECT_EQ(ParseIntMap("3"), std::nullopt);
  EXPECT_EQ(ParseIntMap("null"), std::nullopt);
  EXPECT_EQ(ParseIntMap("\"{}\""), std::nullopt);
  // One member that is not an int32 fails the whole map.
  EXPECT_EQ(ParseIntMap(R"({"a":1,"b":2.5})"), std::nullopt);
  // A whole number written with a fraction is still refused: the written form counts, not the
  // value.
  EXPECT_EQ(ParseIntMap(R"({"a":1,"b":3.0})"), std::nullopt);
  EXPECT_EQ(ParseIntMap(R"({"a":1,"b":"3"})"), std::nullopt);
  EXPECT_EQ(ParseIntMap(R"({"a":true})"), std::nullopt);
  EXPECT_EQ(ParseIntMap(R"({"a":null})"), std::nullopt);
  EXPECT_EQ(ParseIntMap(R"({"a":{"b":1}})"), std::nullopt);
  EXPECT_EQ(ParseIntMap(R"({"a":[1]})"), std::nullopt);
  // One above the int32 maximum and, on the next line, one below the minimum: out of range fails
  // instead of wrapping. The value after those is 2^64, which does not fit an unsigned 64-bit
  // integer either.
  EXPECT_EQ(ParseIntMap(R"({"a":2147483648})"), std::nullopt);
  EXPECT_EQ(ParseIntMap(R"({"a":-2147483649})"), std::nullopt);
  EXPECT_EQ(ParseIntMap(R"({"a":18446744073709551616})"), std::nullopt);
  EXPECT_EQ(ParseIntMap("{\"a\":1} // note"), std::nullopt);  // no comments
}

TEST(JsonRecord, ReadsTheOrderSnapshot) {
  auto rec = JsonRecord::Parse(
      R"({"parts":[{"resourceType":0,"resourceCount_default":20,"currentResourceCount":7},)"
      R"({"resourceType":2,"resourceCount_default":6,"currentResourceCount":0}],"isLevelUp":false})");
  ASSERT_TRUE(rec.has_value());
  auto parts = rec->GetArray("parts");
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].GetInt("resourceType"), 0);
  EXPECT_EQ(parts[0].GetInt("resourceCount_default"), 20);
  EXPECT_EQ(parts[0].GetInt("currentResourceCount"), 7);
  EXPECT_EQ(parts[1].GetInt("resourceType"), 2);
  // The fallback differs from the stored 0, so a getter that treated zero as missing would return
  // -1. The bool check below uses the opposite fallback for the same reason.
  EXPECT_EQ(parts[1].GetInt("currentResourceCount", -1), 0);
  EXPECT_FALSE(rec->GetBool("isLevelUp", true));
  // A missing or mistyped field would have been noted, so an empty list proves that the zeros
  // above were read and not filled in.
  EXPECT_FALSE(rec->HasProblems());
}

TEST(JsonRecord, TypedGetters) {
  auto rec = JsonRecord::Parse(R"({"i":-3,"f":1.5,"fi":2,"s":"text","b":true,"n":null})");
  ASSERT_TRUE(rec.has_value());
  EXPECT_EQ(rec->GetInt("i"), -3);
  EXPECT_FLOAT_EQ(rec->GetFloat("f"), 1.5f);
  EXPECT_FLOAT_EQ(rec->GetFloat("fi"), 2.0f);  // an integer reads as a float
  EXPECT_EQ(rec->GetString("s"), "text");
  EXPECT_TRUE(rec->GetBool("b"));
  // A member holding null counts as present; Has asks about the name, not the type.
  EXPECT_TRUE(rec->Has("n"));
  EXPECT_FALSE(rec->Has("missing"));
  EXPECT_FALSE(rec->HasProblems());  // Has never notes anything
}

TEST(JsonRecord, MissingAndWrongTypesFallBackAndAreNoted) {
  auto rec = JsonRecord::Parse(R"({"i":1.5,"s":3,"b":1,"a":{},"parts":[{"x":1},7]})");
  ASSERT_TRUE(rec.has_value());
  EXPECT_EQ(rec->GetInt("i", 9), 9);
  EXPECT_EQ(rec->GetString("s", "fb"), "fb");
  EXPECT_TRUE(rec->GetBool("b", true));
  EXPECT_TRUE(rec->GetArray("a").empty());
  EXPECT_EQ(rec->GetInt("missing", 4), 4);
  EXPECT_FLOAT_EQ(rec->GetFloat("a", 0.5f), 0.5f);
  auto parts = rec->GetArray("parts");
  // The 7 is not an object but still takes a slot, so indexes match the positions in the JSON
  // array.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].GetInt("y", -1), -1);
  EXPECT_EQ(parts[1].GetInt("x", -2), -2);  // not an object: noted once, at GetArray
  // Problems come in the order they were met, not by field. 'a' appears twice because it was asked
  // for as an array and as a number. 'parts[1]' precedes 'parts[0].y' because GetArray notes it
  // before any element is read. Nested records report to the root with their full path.
  EXPECT_EQ(rec->Problems(), (std::vector<std::string>{
                                 "field 'i' is not a 32-bit integer",
                                 "field 's' is not a string",
                                 "field 'b' is not a bool",
                                 "field 'a' is not an array",
                                 "missing field 'missing'",
                                 "field 'a' is not a number",
                                 "'parts[1]' is not an object",
                                 "missing field 'parts[0].y'",
                             }));
}

TEST(JsonRecord, ParseFailures) {
  EXPECT_FALSE(JsonRecord::Parse("").has_value());
  EXPECT_FALSE(JsonRecord::Parse("{").has_value());
  // Valid JSON whose root is not an object is refused like broken text, so a parsed record always
  // has an object at its root.
  EXPECT_FALSE(JsonRecord::Parse("[]").has_value());
  EXPECT_FALSE(JsonRecord::Parse("true").has_value());
}

TEST(JsonRecord, WrapsAValue) {
  Json j = Json::object();
  j["k"] = 5;
  JsonRecord rec(j);
  EXPECT_EQ(rec.GetInt("k"), 5);
  JsonRecord notObject(Json::array());
  EXPECT_EQ(notObject.GetInt("k", 3), 3);
  // A record built directly from a value has no way to refuse it, so the wrong root shows up as a
  // problem. It is listed once, with no extra line for the missing k.
  EXPECT_EQ(notObject.Problems(), std::vector<std::string>{"the record is not an object"});
}

}  // namespace
}  // namespace engine
