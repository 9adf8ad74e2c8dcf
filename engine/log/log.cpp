/*
 * Sends each log line down two paths: a fixed ring of recent lines, and an spdlog logger that
 * feeds the console and the live captures. Both sinks belong to one lazily created state and
 * outlive the logger, which is replaced on renaming. Captures add themselves to the capture sink's
 * list when constructed and leave it when destroyed. A fatal-signal handler can print the ring
 * without going through spdlog.
 */
#include "engine/log/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace engine {

// Fans every line out to the live captures. Logging happens on the main thread; the sink's
// mutex only protects against a stray line from another thread.
struct LogCaptureSink final : spdlog::sinks::base_sink<std::mutex> {
  std::vector<LogCapture*> captures;

  static LogLevel ToLevel(spdlog::level::level_enum l) {
    // Critical lines also count as errors; trace and debug fall through to Info.
    if (l >= spdlog::level::err) return LogLevel::Error;
    if (l == spdlog::level::warn) return LogLevel::Warning;
    return LogLevel::Info;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (captures.empty()) return;  // nothing to copy the line into
    // The payload is only a view into the message, so the text is copied before captures keep it.
    std::string text(msg.payload.data(), msg.payload.size());
    for (LogCapture* c : captures)
      c->lines_.push_back({ToLevel(msg.level), text});
  }
  void flush_() override {}
};

namespace {

struct LogState {
  std::shared_ptr<LogCaptureSink> capture = std::make_shared<LogCaptureSink>();
  std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console =
      std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  std::shared_ptr<spdlog::logger> logger;
  bool consoleEnabled = true;
  spdlog::level::level_enum consoleLevel = spdlog::level::info;

  LogState() {
    console->set_pattern("%^[%L]%$ %v");
    MakeLogger("engine");
  }
  // The new logger gets the same two sinks, so registered captures and the console's level survive
  // a rename.
  void MakeLogger(std::string name) {
    logger = std::make_shared<spdlog::logger>(std::move(name),
                                              spdlog::sinks_init_list{console, capture});
    // Lets the logger pass everything on, leaving the filtering to each sink.
    logger->set_level(spdlog::level::trace);
  }
  // Only the console sink's level changes, so captures are unaffected. The chosen level stays in
  // consoleLevel while output is off and returns when it is enabled again.
  void ApplyConsole() { console->set_level(consoleEnabled ? consoleLevel : spdlog::level::off); }
};

LogState& State() {
  static LogState state;
  return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
  }
  return spdlog::level::info;
}

// The last lines in a fixed buffer, for a crash report that may not allocate.
struct RecentLines {
  static constexpr int kLines = 16;
  static constexpr size_t kWidth = 240;
  char text[kLines][kWidth + 8];
  size_t length[kLines];
  // Total lines ever added, not a slot index; the slot is this count modulo kLines.
  std::atomic<uint64_t> written{0};

  void Add(LogLevel level, std::string_view line) {
    const uint64_t n = written.load(std::memory_order_relaxed);
    const int slot = static_cast<int>(n % kLines);
    const char tag = level == LogLevel::Error ? 'E' : level == LogLevel::Warning ? 'W' : 'I';
    // A 300-character line is cut to 240: the tag takes bytes 0 to 3, the newline lands at 244 and
    // the length is 245, within the 248-byte row.
    const size_t cut = std::min(line.size(), kWidth);
    text[slot][0] = '[';
    text[slot][1] = tag;
    text[slot][2] = ']';
    text[slot][3] = ' ';
    std::memcpy(text[slot] + 4, line.data(), cut);
    text[slot][4 + cut] = '\n';
    length[slot] = cut + 5;
    // Published last, so a reader that sees the new count also sees the finished line.
    written.store(n + 1, std::memory_order_release);
  }
};

RecentLines g_recent;

}  // namespace

namespace log {

void Write(LogLevel level, std::string_view text) {
  g_recent.Add(level, text);
  // Passing the text as an argument keeps braces in it from being parsed as placeholders.
  State().logger->log(ToSpd(level), "{}", text);
}

void WriteRecentLines(int fd) {
  const uint64_t n = g_recent.written.load(std::memory_order_acquire);
  // After 20 lines this starts at 4, reading slots 4 to 15 and then 0 to 3, oldest first.
  const uint64_t first = n > RecentLines::kLines ? n - RecentLines::kLines : 0;
  for (uint64_t i = first; i < n; ++i) {
    const int slot = static_cast<int>(i % RecentLines::kLines);
    if (::write(fd, g_recent.text[slot], g_recent.length[slot]) < 0) return;
  }
}

void SetName(std::string_view name) {
  State().MakeLogger(std::string(name));
}

std::string_view Name() {
  // The view points into the current logger, so it is valid only until the next SetName.
  return State().logger->name();
}

void SetConsoleLevel(LogLevel level) {
  State().consoleLevel = ToSpd(level);
  State().ApplyConsole();
}

void SetConsoleEnabled(bool enabled) {
  State().consoleEnabled = enabled;
  State().ApplyConsole();
}

}  // namespace log

LogCapture::LogCapture() {
  // The sink keeps this raw address, so the capture must stay in place until its destructor
  // removes it.
  State().capture->captures.push_back(this);
}

LogCapture::~LogCapture() {
  auto& v = State().capture->captures;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::vector<std::string> LogCapture::Texts() const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const auto& l : lines_)
    out.push_back(l.text);
  return out;
}

bool LogCapture::Contains(std::string_view text) const {
  return Count(text) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text == text; });
}

int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace engine
