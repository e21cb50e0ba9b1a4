// Fuzzes the console's line splitter and its UTF-8 to UTF-16 conversion: the bytes are one
// console line, checked against a decoder and a splitter of this file's own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <tessil/UTF16String.h>

#include "ConsoleLine.h"
#include "FuzzCheck.h"

namespace {

using vorn_fuzz::Check;

// The well-formed UTF-8 sequences, by lead byte: how many continuation bytes follow and the range
// the first of them must lie in (the others lie in 80..BF).
struct LeadRule {
  unsigned char first;
  unsigned char last;
  int continuations;
  unsigned char secondLow;
  unsigned char secondHigh;
};

constexpr LeadRule kLeadRules[] = {
    {0x00, 0x7F, 0, 0, 0},       {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF},
    {0xE1, 0xEC, 2, 0x80, 0xBF}, {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF},
    {0xF0, 0xF0, 3, 0x90, 0xBF}, {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
};

// Decodes UTF-8 into code points; false when the text is not well-formed.
VORN_FUZZ_MODEL bool Decode(const std::string& text, std::vector<char32_t>& codePoints) {
  codePoints.clear();
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const LeadRule* rule = nullptr;
    for (const LeadRule& candidate : kLeadRules) {
      if (lead >= candidate.first && lead <= candidate.last) rule = &candidate;
    }
    if (rule == nullptr) return false;
    if (text.size() - i < 1u + static_cast<std::size_t>(rule->continuations)) return false;
    char32_t codePoint = rule->continuations == 0 ? lead : lead & (0x3Fu >> rule->continuations);
    for (int k = 1; k <= rule->continuations; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      const unsigned char low = k == 1 ? rule->secondLow : 0x80;
      const unsigned char high = k == 1 ? rule->secondHigh : 0xBF;
      if (next < low || next > high) return false;
      codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    codePoints.push_back(codePoint);
    i += 1u + static_cast<std::size_t>(rule->continuations);
  }
  return true;
}

// Returns the code points as UTF-16 units.
VORN_FUZZ_MODEL std::u16string ToUTF16(const std::vector<char32_t>& codePoints) {
  std::u16string units;
  for (const char32_t codePoint : codePoints) {
    if (codePoint < 0x10000) {
      units.push_back(static_cast<char16_t>(codePoint));
    } else {
      units.push_back(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
    }
  }
  return units;
}

VORN_FUZZ_MODEL bool IsSpace(char c) {
  return std::string(" \t\r\n\v\f").find(c) != std::string::npos;
}

// The line as words: the first is the name, the rest from the second word to the last is the
// argument text, keeping the white space between its words.
VORN_FUZZ_MODEL void Split(const std::string& line, std::string& name, std::string& arguments) {
  std::vector<std::pair<std::size_t, std::size_t>> words;  // begin, end
  for (std::size_t i = 0; i < line.size();) {
    if (IsSpace(line[i])) {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    words.emplace_back(begin, i);
  }
  name =
      words.empty() ? std::string() : line.substr(words[0].first, words[0].second - words[0].first);
  arguments = words.size() < 2 ? std::string()
                               : line.substr(words[1].first, words.back().second - words[1].first);
}

UTF16String AsHost(const std::u16string& units) { return UTF16String(units.data(), units.size()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  std::vector<char32_t> codePoints;
  const bool wellFormed = Decode(line, codePoints);

  vorn_console::ConsoleLine parts;
  const bool accepted = vorn_console::SplitConsoleLine(line, parts);
  Check(accepted == wellFormed, "a line is accepted exactly when it is well-formed UTF-8");

  std::string name;
  std::string arguments;
  Split(line, name, arguments);
  Check(parts.name == name, "the name is the first word");
  Check(parts.arguments == arguments, "the arguments run from the second word to the last");
  if (!accepted) return 0;

  std::vector<char32_t> nameCodePoints;
  std::vector<char32_t> argumentCodePoints;
  Check(Decode(name, nameCodePoints) && Decode(arguments, argumentCodePoints),
        "the words of a well-formed line are well-formed");
  Check(parts.wideName == AsHost(ToUTF16(nameCodePoints)), "the name's UTF-16 is its decoding");
  Check(parts.wideArguments == AsHost(ToUTF16(argumentCodePoints)),
        "the arguments' UTF-16 is their decoding");
  Check(tessil::utility::UTF16ToUTF8(parts.wideName) == name &&
            tessil::utility::UTF16ToUTF8(parts.wideArguments) == arguments,
        "UTF-16 back to UTF-8 gives the bytes typed");
  return 0;
}
