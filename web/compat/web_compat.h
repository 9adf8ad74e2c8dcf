// Included first in every web translation unit: what Emscripten's libc++ (13) lacks.
#pragma once
#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>

// No renameat2: the caller's fallback (check, then rename) applies.
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
inline int renameat2(int, const char*, int, const char*, unsigned) {
  errno = ENOSYS;
  return -1;
}
#endif

namespace std {

// Floating-point from_chars (general format, "C" locale as the web's libc always is): no
// leading whitespace or '+', the longest number that strtod reads, ERANGE as out of range.
namespace web_compat {
template <class T, class Parse>
from_chars_result FromChars(const char* first, const char* last, T& value, Parse parse) {
  if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n' ||
      *first == '\r' || *first == '\f' || *first == '\v')
    return {first, errc::invalid_argument};
  // Hexadecimal is not the general format: read "0x1" as 0 followed by "x1".
  char buffer[128];
  const size_t length = static_cast<size_t>(last - first);
  if (length >= sizeof(buffer)) return {first, errc::invalid_argument};
  memcpy(buffer, first, length);
  buffer[length] = '\0';
  for (size_t i = 0; i + 1 < length; ++i) {
    if (buffer[i] == '0' && (buffer[i + 1] == 'x' || buffer[i + 1] == 'X')) {
      buffer[i + 1] = '\0';
      break;
    }
  }
  char* end = nullptr;
  errno = 0;
  const T parsed = parse(buffer, &end);
  if (end == buffer) return {first, errc::invalid_argument};
  const char* stop = first + (end - buffer);
  if (errno == ERANGE && (parsed == 0 || std::isinf(parsed))) {
    return {stop, errc::result_out_of_range};
  }
  value = parsed;
  return {stop, errc{}};
}
}  // namespace web_compat

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return web_compat::FromChars(first, last, value,
                               [](const char* s, char** e) { return strtof(s, e); });
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return web_compat::FromChars(first, last, value,
                               [](const char* s, char** e) { return strtod(s, e); });
}

}  // namespace std
#endif
