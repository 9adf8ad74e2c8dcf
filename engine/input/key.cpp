/*
 * Translates keys into slots of the input bitsets and to and from their names. The name lookups
 * compute digits, letters and function keys by offset from the first key of each run, so those
 * runs must stay contiguous in Key and in the name tables. The remaining keys are found by a
 * linear search of kSpecialKeys.
 */
#include "engine/input/key.h"

#include <array>
#include <cctype>

namespace engine {

namespace {

using key_detail::kScancodeMask;

struct NamedKey {
  Key key;
  std::string_view name;
};

// Canonical names first: KeyName() returns the first match.
constexpr NamedKey kSpecialKeys[] = {
    {Key::Backspace, "Backspace"}, {Key::Tab, "Tab"},       {Key::Return, "Return"},
    {Key::Escape, "Escape"},       {Key::Space, "Space"},   {Key::Comma, "Comma"},
    {Key::Minus, "Minus"},         {Key::Period, "Period"}, {Key::Slash, "Slash"},
    {Key::Equals, "Equals"},       {Key::Delete, "Delete"}, {Key::Right, "Right"},
    {Key::Left, "Left"},           {Key::Down, "Down"},     {Key::Up, "Up"},
    {Key::Back, "Back"},           {Key::Escape, "Esc"},    {Key::Return, "Enter"},
};

// Ordered as KeyName() indexes it: digits at 0 to 9, letters from 10 on.
constexpr std::array<std::string_view, 36> kCharNames{
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "G", "H",
    "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};

constexpr std::array<std::string_view, 12> kFunctionNames{"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                          "F7", "F8", "F9", "F10", "F11", "F12"};

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

// Values below 128 are their own slot, and scancode n lands in slot 128 + n, so the two groups
// cannot collide. Callers must check for -1, which means the key has no slot.
int KeyIndex(Key key) {
  const auto v = static_cast<int32_t>(key);
  if (v >= 0 && v < 128) return v;
  if ((v & kScancodeMask) != 0) {
    const int32_t scancode = v & ~kScancodeMask;
    if (scancode >= 0 && scancode < kKeySlots - 128) return 128 + scancode;
  }
  return -1;
}

std::optional<Key> KeyFromName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // A single character is settled here and never reaches the table, so a one-character name added
  // to kSpecialKeys would not be found.
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int32_t>(Key::Digit0) + c - '0');
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int32_t>(Key::A) + c - 'A');
    return std::nullopt;
  }
  // The position gives the key: "f3" matches index 2 and yields F1 + 2.
  for (size_t i = 0; i < kFunctionNames.size(); ++i)
    if (EqualsNoCase(name, kFunctionNames[i]))
      return static_cast<Key>(static_cast<int32_t>(Key::F1) + static_cast<int32_t>(i));
  for (const NamedKey& k : kSpecialKeys)
    if (EqualsNoCase(name, k.name)) return k.key;
  return std::nullopt;
}

std::string_view KeyName(Key key) {
  const auto v = static_cast<int32_t>(key);
  if (v >= static_cast<int32_t>(Key::Digit0) && v <= static_cast<int32_t>(Key::Digit9))
    return kCharNames[v - static_cast<int32_t>(Key::Digit0)];
  // Letters follow the ten digits, so C is at 10 + 2 = 12.
  if (v >= static_cast<int32_t>(Key::A) && v <= static_cast<int32_t>(Key::Z))
    return kCharNames[10 + v - static_cast<int32_t>(Key::A)];
  if (v >= static_cast<int32_t>(Key::F1) && v <= static_cast<int32_t>(Key::F12))
    return kFunctionNames[v - static_cast<int32_t>(Key::F1)];
  for (const NamedKey& k : kSpecialKeys)
    if (k.key == key) return k.name;
  // Not a name that KeyFromName() accepts, so this result does not convert back to a key.
  return "Unknown";
}

}  // namespace engine
