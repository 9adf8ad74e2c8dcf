#pragma once
// Game log: information, warning and error lines, written through spdlog and visible to tests
// through LogCapture. Texts use fmt's "{0}"-style placeholders.
#include <fmt/format.h>

#include <iterator>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace log {

void Write(LogLevel level, std::string_view text);

inline void Info(std::string_view text) {
  Write(LogLevel::Info, text);
}
inline void Warning(std::string_view text) {
  Write(LogLevel::Warning, text);
}
inline void Error(std::string_view text) {
  Write(LogLevel::Error, text);
}

/// Formats into a buffer on the stack (lines of a few hundred characters allocate nothing).
template <class... A>
void WriteFormatted(LogLevel level, fmt::format_string<A...> f, A&&... a) {
  fmt::memory_buffer buffer;
  fmt::format_to(std::back_inserter(buffer), f, std::forward<A>(a)...);
  Write(level, std::string_view(buffer.data(), buffer.size()));
}
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) {
  WriteFormatted(LogLevel::Info, f, std::forward<A>(a)...);
}
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) {
  WriteFormatted(LogLevel::Warning, f, std::forward<A>(a)...);
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) {
  WriteFormatted(LogLevel::Error, f, std::forward<A>(a)...);
}

/// Names the log after the application (the logger's name in spdlog); "engine" until set.
void SetName(std::string_view name);
std::string_view Name();
/// Lowest level printed to the console (stderr). Captures always receive every line.
void SetConsoleLevel(LogLevel level);
/// Turns console output off entirely (tests do this; captures still see every line).
void SetConsoleEnabled(bool enabled);
/// Writes the last lines logged (up to 16, each cut at 240 characters, oldest first, "[E] text")
/// to the file descriptor `fd` with write(2) alone, so a fatal-signal handler may call it.
void WriteRecentLines(int fd);

}  // namespace log

/// Collects every log line written while it lives. Captures nest; each sees all lines.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  /// Texts only, in order.
  std::vector<std::string> Texts() const;
  /// True when some line's text equals `text` exactly.
  bool Contains(std::string_view text) const;
  /// True when some line of the given level equals `text` exactly.
  bool Contains(LogLevel level, std::string_view text) const;
  /// Number of lines whose text equals `text` exactly.
  int Count(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  friend struct LogCaptureSink;
  std::vector<LogLine> lines_;
};

}  // namespace engine
