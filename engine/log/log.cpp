/*
 * Routes game log lines through spdlog to two places: the coloured stderr console and the
 * LogCapture objects currently alive. Write() hands a line to the logger, which passes it to both
 * sinks; the capture sink then copies it into each registered capture. The logger, sinks and
 * console settings live in one LogState. Captures register in their constructor and leave in their
 * destructor, so they see just the lines written in between.
 */
#include "engine/log/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

namespace engine {

// Fans every line out to the live captures. Logging happens on the main thread; the sink's
// mutex only protects against a stray line from another thread.
struct LogCaptureSink final : spdlog::sinks::base_sink<std::mutex> {
  // Non-owning; a LogCapture adds itself when constructed and must remove itself before it dies.
  std::vector<LogCapture*> captures;

  // spdlog has more levels than the game: critical falls under Error, while trace and debug fall
  // under Info.
  static LogLevel ToLevel(spdlog::level::level_enum l) {
    if (l >= spdlog::level::err) return LogLevel::Error;
    if (l == spdlog::level::warn) return LogLevel::Warning;
    return LogLevel::Info;
  }

 protected:
  // Runs with the sink's mutex held. The payload is only a view for the duration of the call,
  // hence the copy into a string.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (captures.empty()) return;  // nothing to copy the line into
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
  // Builds a new logger around the same two sinks, so renaming keeps the live captures, the
  // pattern and the console level.
  void MakeLogger(std::string name) {
    logger = std::make_shared<spdlog::logger>(std::move(name),
                                              spdlog::sinks_init_list{console, capture});
    // The logger itself lets everything through; filtering is left to the console sink, otherwise
    // captures would miss lines.
    logger->set_level(spdlog::level::trace);
  }
  // Keeps the wanted level apart from the on/off switch: a level set while the console is off
  // takes effect once it is enabled.
  void ApplyConsole() { console->set_level(consoleEnabled ? consoleLevel : spdlog::level::off); }
};

// Created on first use, so logging works even from other files' static initialisers.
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

}  // namespace

namespace log {

void Write(LogLevel level, std::string_view text) {
  // The text goes in as an argument, not as the format, so braces in it are printed as they are.
  State().logger->log(ToSpd(level), "{}", text);
}

void SetName(std::string_view name) {
  State().MakeLogger(std::string(name));
}

std::string_view Name() {
  // The view points into the current logger's name and lasts until the next SetName().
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
