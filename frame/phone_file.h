#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The words of a phone definition file: its sections, the text a missing key reads as, and the
// keys that several handsets read. Each handset declares the keys of its own beside its step.
namespace frame {

inline constexpr std::u32string_view kNoteSection = U"音符";
inline constexpr std::u32string_view kNoteLimitSection = U"音符最大数";
inline constexpr std::u32string_view kTempoSection = U"テンポ";
inline constexpr std::u32string_view kMiddleTextSection = U"中間文字";

// What a missing key reads as: the default of the note keys and of most other keys. A
// handset recognises a missing note key by it.
inline constexpr std::u32string_view kMissingKeyText = U"non";

// How a step takes a value: as text, or converted to a number (failing when it is not one).
enum class ValueForm {
  kText,
  kWholeNumber,    // signed 16 bits, rounded: type mismatch or overflow
  kDecimal,        // exact decimal: type mismatch
  kLeadingNumber,  // the number at the text's start, 0 when none: overflow only
};

// One value of the file that a step reads besides the note keys.
struct ProfileKey {
  std::u32string_view section;
  std::u32string_view name;
  std::u32string_view defaultText;
  ValueForm form;
};

inline constexpr ProfileKey kNoteLimitKey = {kNoteLimitSection, U"notemax", kMissingKeyText,
                                             ValueForm::kWholeNumber};
inline constexpr ProfileKey kMoveKey = {kNoteSection, U"move_btn", kMissingKeyText,
                                        ValueForm::kText};

// Keys of one section, default and form that differ only in their names.
template <size_t N>
constexpr std::array<ProfileKey, N> keySeries(std::u32string_view section,
                                              const std::u32string_view (&names)[N],
                                              std::u32string_view defaultText, ValueForm form) {
  std::array<ProfileKey, N> keys{};
  for (size_t i = 0; i < N; ++i)
    keys[i] = {section, names[i], defaultText, form};
  return keys;
}

// The keys of `first`, then those of `then`: a handset's list from shared parts.
template <size_t N, size_t M>
constexpr std::array<ProfileKey, N + M> joinKeys(const std::array<ProfileKey, N>& first,
                                                 const std::array<ProfileKey, M>& then) {
  std::array<ProfileKey, N + M> joined{};
  for (size_t i = 0; i < N; ++i)
    joined[i] = first[i];
  for (size_t i = 0; i < M; ++i)
    joined[N + i] = then[i];
  return joined;
}

}  // namespace frame
