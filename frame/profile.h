#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/phone_file.h"

namespace frame {

// A phone definition file, parsed once per run and handed to everything that reads a value of
// it: the first section of each name with the first value of each key. Names match without
// regard to case (letters A-Z) and are kept lowered. Every name and value lies in one text and
// the names are found through hash tables, so that a file costs a few allocations rather than
// several a key.
struct Profile {
  struct Span {  // a part of `text`
    size_t start = 0;
    size_t size = 0;
  };
  struct Entry {
    size_t section;  // in `sections`
    Span key;
    Span value;
  };
  std::u32string text;
  std::vector<Span> sections;  // the section names, in file order
  std::vector<Entry> entries;  // in file order
  // Open-addressing tables of the names: a slot holds an item's place + 1, or 0 when free.
  std::vector<uint32_t> sectionSlots;
  std::vector<uint32_t> entrySlots;
};

std::u32string_view spanText(const Profile& profile, Profile::Span span);

// Whether two profiles hold the same sections and values.
bool operator==(const Profile& a, const Profile& b);

// One line of a profile file as the reader classifies it. The views point into the line.
struct ProfileLine {
  enum Kind { kBlank, kSection, kKey, kOther } kind;
  std::u32string_view name;   // a section's or a key's name, trimmed, as written
  std::u32string_view value;  // a key's value as the reader keeps it
};
ProfileLine classifyProfileLine(std::u32string_view line);

enum class ProfileEncoding { kShiftJis, kUtf8, kUtf16Le };

// Calls `take` with every line of a profile file, decoded, without its line break; returns
// the encoding the file announced.
ProfileEncoding forEachProfileLine(std::string_view bytes,
                                   const std::function<void(std::u32string_view)>& take);

// Parses the bytes of a profile file as the system's profile service reads them:
// - a UTF-16LE or UTF-8 byte-order mark selects that encoding, anything else is Shift_JIS;
// - lines end with CR LF, CR or LF;
// - a section line starts (after blanks) with "[" and holds a "]"; the name is the text up to
//   the last "]", trimmed; only the first section of a name counts, later ones are ignored;
// - a key line holds "="; key and value are the texts around the first "=", trimmed; a value
//   of two or more characters enclosed in one pair of equal quotes (" or ') loses them;
//   the first line of a key in its section counts; a NUL ends a value;
// - any other line, and every line before the first section, is ignored.
// Trimming removes the characters 09 to 0D, 1A and 20.
Profile parseProfile(std::string_view bytes);

// The value of `key` in `section`, or nothing when either is missing.
std::optional<std::u32string_view> findProfileValue(const Profile& profile,
                                                    std::u32string_view section,
                                                    std::u32string_view key);

// The same in two steps, for many keys of one section: the section's place in `sections`
// (nothing when missing), and a key's value in the section at that place.
std::optional<size_t> findProfileSection(const Profile& profile, std::u32string_view section);
std::optional<std::u32string_view> findProfileValue(const Profile& profile, size_t section,
                                                    std::u32string_view key);

// Adds the section, if missing, and sets the key's value in it, for profiles made by hand.
void setProfileValue(Profile& profile, std::u32string_view section, std::u32string_view key,
                     std::u32string_view value);
// Adds the section, if missing; returns its place in `sections`.
size_t addProfileSection(Profile& profile, std::u32string_view section);

// The value as the system's profile service returns it into a buffer of `bufferLength`
// characters: the value (or `defaultText` without its trailing blanks when file, section or
// key are missing), cut to bufferLength - 1 bytes of Shift_JIS. A double-byte character that
// would straddle the cut is dropped and a blank takes its first byte.
std::u32string profileText(const Profile& profile, std::u32string_view section,
                           std::u32string_view key, std::u32string_view defaultText,
                           int bufferLength);

// profileText of a value already looked up (nothing when missing).
std::u32string bufferedText(std::optional<std::u32string_view> value,
                            std::u32string_view defaultText, int bufferLength);

// bufferedText as a view: of the value or the default where the buffer passes it unchanged,
// the usual case, else of `changed`, which holds the changed text.
std::u32string_view bufferedView(std::optional<std::u32string_view> value,
                                 std::u32string_view defaultText, int bufferLength,
                                 std::u32string& changed);

// profileText of one of the keys a step reads, with that key's default.
std::u32string profileText(const Profile& profile, const ProfileKey& key, int bufferLength);

// The phone definition file at `definitionPath`, parsed; a file that cannot be read gives an
// empty profile, in which every value is its default.
Profile readProfile(const std::u32string& definitionPath);

// "音符最大数"/"notemax" as a signed 16-bit number; throws type mismatch or overflow.
int16_t readNoteLimit(const Profile& profile, int bufferLength);

// "音符"/"move_btn" exactly as read (a missing key gives "non").
std::u32string readMoveKeyText(const Profile& profile, int bufferLength);

}  // namespace frame
