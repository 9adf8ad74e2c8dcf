/*
 * Sends design events through analytics clients and checks what arrives in memory and in JSON
 * Lines files. A client passes an event to its sinks: the memory sink keeps records in order, and
 * the file sink appends one line with name, value and time. Tests set a fixed clock where they
 * compare whole lines. The current client is shared by the process, so the test that changes it
 * resets it at the end.
 */
#include "engine/storage/analytics.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/storage/json_util.h"
#include "temp_dir.h"

namespace engine {
namespace {

using engine::testing::TempDir;

// Line ends are removed. A file that cannot be opened gives an empty list, so callers check the
// size before they index.
std::vector<std::string> Lines(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

TEST(Analytics, InMemorySinkKeepsEventsInOrder) {
  auto client = Analytics::InMemory();
  ASSERT_NE(client->Memory(), nullptr);
  client->DesignEvent("BuidingCreated_1", 0.0f);
  client->DesignEvent("house_opened", 0.0f);
  client->DesignEvent("x", 2.5f);
  EXPECT_EQ(client->Memory()->Events(),
            (std::vector<DesignEventRecord>{
                {"BuidingCreated_1", 0.0f}, {"house_opened", 0.0f}, {"x", 2.5f}}));
  client->Memory()->Clear();
  EXPECT_TRUE(client->Memory()->Events().empty());
}

TEST(Analytics, CurrentDefaultsToInMemory) {
  // Null drops the current client, and the next Current() supplies an in-memory one. Later calls
  // return that same client, which is why the event sent here can be read back below.
  Analytics::SetCurrent(nullptr);
  Analytics::Current().DesignEvent("a", 0.0f);
  ASSERT_NE(Analytics::Current().Memory(), nullptr);
  EXPECT_EQ(Analytics::Current().Memory()->Events().size(), 1u);

  Analytics::SetCurrent(Analytics::InMemory());  // a fresh client for the next test
  EXPECT_TRUE(Analytics::Current().Memory()->Events().empty());
  Analytics::SetCurrent(nullptr);
}

TEST(Analytics, ClientWithoutSinksDropsEvents) {
  Analytics client;
  client.DesignEvent("a", 1.0f);
  // With no memory sink there is nothing to return, so callers must expect null.
  EXPECT_EQ(client.Memory(), nullptr);
}

TEST(Analytics, FileSinkWritesOneParseableJsonLinePerEvent) {
  TempDir dir;
  const auto path = dir / "analytics.jsonl";
  {
    // The block ends the client's life, so the second client opens a file that the first has let
    // go of.
    auto client = Analytics::ToFile(path);
    client->SetClock([] { return int64_t{1700000000}; });
    client->DesignEvent("BuidingCreated_2", 0.0f);
    // Quotes in the name must be escaped. The float 0.1f must come out as 0.1, not as the longer
    // digits it has once widened to a double.
    client->DesignEvent("site \"quoted\"", 0.1f);
  }
  {
    auto client = Analytics::ToFile(path);  // appends
    client->SetClock([] { return int64_t{1700000005}; });
    client->DesignEvent("workshop_opened", -3.0f);
  }
  const auto lines = Lines(path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            R"({"event":"design","name":"BuidingCreated_2","value":0.0,"time":1700000000})");
  EXPECT_EQ(lines[1],
            R"({"event":"design","name":"site \"quoted\"","value":0.1,"time":1700000000})");
  for (const std::string& line : lines) {
    auto rec = JsonRecord::Parse(line);
    ASSERT_TRUE(rec.has_value()) << line;
    EXPECT_EQ(rec->GetString("event"), "design");
    // The results are not needed here; the two reads are made so that HasProblems below covers
    // these fields too.
    rec->GetString("name");
    rec->GetFloat("value");
    EXPECT_TRUE(rec->Value()["time"].is_number_integer());
    EXPECT_FALSE(rec->HasProblems()) << line;
  }
  EXPECT_EQ(JsonRecord::Parse(lines[2])->GetString("name"), "workshop_opened");
  EXPECT_FLOAT_EQ(JsonRecord::Parse(lines[2])->GetFloat("value"), -3.0f);
  EXPECT_EQ(JsonRecord::Parse(lines[2])->GetInt("time"), 1700000005);
}

TEST(Analytics, FileSinkUsesTheWallClockByDefault) {
  TempDir dir;
  // The client is a temporary and is gone at the end of this statement, before the file is read.
  Analytics::ToFile(dir / "a.jsonl")->DesignEvent("e", 0.0f);
  const auto lines = Lines(dir / "a.jsonl");
  ASSERT_EQ(lines.size(), 1u);
  auto rec = JsonRecord::Parse(lines[0]);
  ASSERT_TRUE(rec.has_value());
  EXPECT_GT(rec->Value()["time"].get<int64_t>(), int64_t{1600000000});  // after 2020
}

TEST(Analytics, FileSinkWritesNonFiniteValuesAsNull) {
  TempDir dir;
  auto client = Analytics::ToFile(dir / "a.jsonl");
  client->SetClock([] { return int64_t{1}; });
  // JSON has no way to write NaN, so null stands in and the line still parses.
  client->DesignEvent("nan", std::numeric_limits<float>::quiet_NaN());
  // The client is still alive at this point, so the event must reach the file during DesignEvent
  // and not wait for the destructor.
  EXPECT_EQ(Lines(dir / "a.jsonl").at(0),
            R"({"event":"design","name":"nan","value":null,"time":1})");
}

TEST(Analytics, UnopenableFileLogsOnceAndDropsEvents) {
  TempDir dir;
  // A folder at the sink's path makes opening it as a file fail.
  std::filesystem::create_directory(dir / "a-folder");
  // The capture has to exist before ToFile, where the open is tried.
  LogCapture log;
  auto client = Analytics::ToFile(dir / "a-folder");
  client->DesignEvent("e", 0.0f);
  // One line after both the open and the event: a dropped event adds no message of its own.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(log.Lines()[0].text.rfind("analytics: cannot open '", 0), 0u) << log.Lines()[0].text;
}

TEST(Analytics, BothSinksAtOnce) {
  TempDir dir;
  auto client = Analytics::ToFile(dir / "a.jsonl");
  // AddSink returns the sink as its base type; the cast holds because the object was made as a
  // MemoryAnalyticsSink in the same expression.
  auto& memory =
      static_cast<MemoryAnalyticsSink&>(client->AddSink(std::make_unique<MemoryAnalyticsSink>()));
  client->DesignEvent("e", 1.0f);
  EXPECT_EQ(client->Memory(), &memory);
  EXPECT_EQ(memory.Events().size(), 1u);
  EXPECT_EQ(Lines(dir / "a.jsonl").size(), 1u);
}

TEST(Analytics, DefaultPathIsBesideTheSaveFile) {
  TempDir dir;
  const char* old = std::getenv("XDG_DATA_HOME");
  // The text is copied at once because setenv may invalidate the pointer from getenv. After that,
  // `old` serves only to tell unset from set, so that an unset variable is removed again and not
  // left empty.
  std::string saved = old != nullptr ? old : "";
  setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
  EXPECT_EQ(Analytics::DefaultPath("someapp"), dir.Path() / "someapp" / "analytics.jsonl");
  if (old != nullptr) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace engine
