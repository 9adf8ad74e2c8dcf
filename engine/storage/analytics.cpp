/*
 * Fans each design event out to the sinks a client owns, stamped with that client's clock. One
 * sink keeps records in memory, the other appends a JSON line to a file. A process-wide slot holds
 * the current client and fills itself with an in-memory one when empty.
 */
#include "engine/storage/analytics.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/log/log.h"
#include "engine/storage/json_util.h"
#include "engine/storage/key_value_store.h"

namespace engine {

namespace {

int64_t WallClock() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The float's shortest round-trip decimal as a double, so the line says 0.1 and not
// 0.10000000149011612.
nlohmann::ordered_json FloatValue(float value) {
  // JSON has no number for NaN or the infinities, so they become null.
  if (!std::isfinite(value)) return nullptr;
  std::string text = fmt::format("{}", value);
  // Starts as the plain widened value, which stays in place if from_chars cannot parse the text.
  double out = value;
  std::from_chars(text.data(), text.data() + text.size(), out);  // locale-free, unlike strtod
  return out;
}

}  // namespace

void MemoryAnalyticsSink::DesignEvent(std::string_view name, float value, int64_t) {
  events_.push_back({std::string(name), value});
}

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(const std::filesystem::path& path) : path_(path) {
  std::error_code ec;
  // The error code is not checked here, because a folder that could not be made shows up as a
  // failed fopen below.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  file_ = std::fopen(path.c_str(), "ab");
  if (file_ == nullptr) {
    log::Error("analytics: cannot open '{}' ({}); design events will not be recorded",
               path.string(), std::strerror(errno));
  }
}

JsonLinesAnalyticsSink::~JsonLinesAnalyticsSink() {
  if (file_ != nullptr) std::fclose(file_);
}

void JsonLinesAnalyticsSink::DesignEvent(std::string_view name, float value, int64_t unixSeconds) {
  if (file_ == nullptr) return;
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["event"] = "design";
  line["name"] = std::string(name);
  line["value"] = FloatValue(value);
  line["time"] = unixSeconds;
  std::string text = WriteCompactJson(line);
  text.push_back('\n');
  bool ok = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
  // fflush stands left of && so that it runs even after a short fwrite.
  ok = std::fflush(file_) == 0 && ok;
  if (!ok && !reportedWriteError_) {
    reportedWriteError_ = true;  // once: a full disk would otherwise fill the log too
    log::Error("analytics: cannot write to '{}' ({})", path_.string(), std::strerror(errno));
  }
}

Analytics::Analytics() : clock_(WallClock) {}

std::unique_ptr<Analytics> Analytics::InMemory() {
  auto client = std::make_unique<Analytics>();
  client->AddSink(std::make_unique<MemoryAnalyticsSink>());
  return client;
}

std::unique_ptr<Analytics> Analytics::ToFile(const std::filesystem::path& path) {
  auto client = std::make_unique<Analytics>();
  client->AddSink(std::make_unique<JsonLinesAnalyticsSink>(path));
  return client;
}

std::filesystem::path Analytics::DefaultPath(
    std::string_view appFolder, const std::function<std::filesystem::path()>& platformFolder) {
  // parent_path drops the save file's name and keeps its folder, which KeyValueStore::DefaultPath
  // has already tried to create.
  return KeyValueStore::DefaultPath(appFolder, platformFolder).parent_path() / "analytics.jsonl";
}

void Analytics::DesignEvent(std::string_view name, float value) {
  if (sinks_.empty()) return;
  // The clock is read once, before the loop, so all sinks get the same time for one event. An
  // empty function set through SetClock falls back to the wall clock.
  const int64_t now = clock_ ? clock_() : WallClock();
  for (auto& sink : sinks_)
    sink->DesignEvent(name, value, now);
}

AnalyticsSink& Analytics::AddSink(std::unique_ptr<AnalyticsSink> sink) {
  sinks_.push_back(std::move(sink));
  // The reference survives later AddSink calls: growing the vector moves the owning pointers, not
  // the sinks.
  return *sinks_.back();
}

MemoryAnalyticsSink* Analytics::Memory() const {
  for (const auto& sink : sinks_) {
    if (auto* memory = dynamic_cast<MemoryAnalyticsSink*>(sink.get())) return memory;
  }
  return nullptr;
}

namespace {
std::unique_ptr<Analytics>& CurrentClient() {
  static std::unique_ptr<Analytics> current;
  return current;
}
}  // namespace

Analytics& Analytics::Current() {
  auto& slot = CurrentClient();
  // Also runs after SetCurrent(nullptr), when the slot is empty again.
  if (!slot) slot = InMemory();
  return *slot;
}

void Analytics::SetCurrent(std::unique_ptr<Analytics> client) {
  // The old client is destroyed here, so references taken from Current() before this call must not
  // be used after it.
  CurrentClient() = std::move(client);
}

}  // namespace engine
