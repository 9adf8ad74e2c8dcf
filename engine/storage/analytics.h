#pragma once
// Analytics client: design events (a name and a float value) sent to a list of sinks. The
// game's only use is Analytics::Current().DesignEvent(name, 0). Main thread only. Nothing is
// sent over a network; events go to a local JSON-lines file and, for tests, to memory.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct DesignEventRecord {
  std::string name;
  float value = 0.0f;
  bool operator==(const DesignEventRecord&) const = default;
};

/// Receives every event of the client it is attached to.
class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  /// `unixSeconds`: the client's clock at the call (unit: seconds since 1970-01-01 UTC).
  virtual void DesignEvent(std::string_view name, float value, int64_t unixSeconds) = 0;
};

/// Keeps every event in order (tests).
class MemoryAnalyticsSink final : public AnalyticsSink {
 public:
  void DesignEvent(std::string_view name, float value, int64_t unixSeconds) override;
  const std::vector<DesignEventRecord>& Events() const { return events_; }
  void Clear() { events_.clear(); }

 private:
  std::vector<DesignEventRecord> events_;
};

/// Appends one compact JSON line per event and flushes it at once, so a killed process keeps
/// every event sent before: {"event":"design","name":"x","value":0.0,"time":1700000000}.
/// The value is written as the shortest decimal that reads back as the same float (0.1, not
/// 0.10000000149011612); NaN and infinities are written as null. A file that cannot be opened
/// or written gives one error line tagged "analytics:" and the events are dropped.
class JsonLinesAnalyticsSink final : public AnalyticsSink {
 public:
  /// Opens `path` for appending, creating it and its parent folders when missing.
  explicit JsonLinesAnalyticsSink(const std::filesystem::path& path);
  ~JsonLinesAnalyticsSink() override;
  JsonLinesAnalyticsSink(const JsonLinesAnalyticsSink&) = delete;
  JsonLinesAnalyticsSink& operator=(const JsonLinesAnalyticsSink&) = delete;

  void DesignEvent(std::string_view name, float value, int64_t unixSeconds) override;
  bool IsOpen() const { return file_ != nullptr; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  bool reportedWriteError_ = false;
};

class Analytics {
 public:
  /// Seconds since 1970-01-01 UTC.
  using Clock = std::function<int64_t()>;

  /// A client without sinks: events are dropped.
  Analytics();
  /// A client with one memory sink, reached through Memory().
  static std::unique_ptr<Analytics> InMemory();
  /// A client with a JSON-lines file sink at `path`.
  static std::unique_ptr<Analytics> ToFile(const std::filesystem::path& path);
  /// analytics.jsonl beside the default save file of `appFolder` (KeyValueStore::DefaultPath).
  static std::filesystem::path DefaultPath(
      std::string_view appFolder,
      const std::function<std::filesystem::path()>& platformFolder = {});

  /// Sends one design event to every sink, in the order the sinks were added.
  void DesignEvent(std::string_view name, float value);

  /// Adds a sink; the client owns it. Returns the sink for the caller's use.
  AnalyticsSink& AddSink(std::unique_ptr<AnalyticsSink> sink);
  /// The first memory sink, or nullptr when there is none.
  MemoryAnalyticsSink* Memory() const;
  /// Replaces the wall clock (tests).
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  /// The process-wide client; until SetCurrent is called, a lazily made InMemory() client.
  static Analytics& Current();
  /// Replaces (and destroys) the current client; nullptr returns to the lazy default.
  static void SetCurrent(std::unique_ptr<Analytics> client);

 private:
  std::vector<std::unique_ptr<AnalyticsSink>> sinks_;
  Clock clock_;
};

}  // namespace engine
