// What the fuzz targets of the framework share: the text they make from the fuzz bytes, their one
// way into the context's internals, and small reference models of the selection rule and of the
// display path, written from their definitions and not from the code.
#pragma once

#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <Vorn/TestContext.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <tessil/UTF16String.h>
#include "InternalAccess.h"

#include "FuzzCheck.h"

namespace vorn_fuzz {

inline UTF16String AsHost(const std::u16string& units) {
  return UTF16String(units.data(), units.size());
}
inline std::u16string AsModel(const UTF16String& units) {
  return std::u16string(units.data(), units.size());
}

// Units that make the selection rule's corners likely: the root's name in both cases, the
// separator, the letters next to A to Z and a to z, letters outside ASCII that have a case, and
// surrogates.
constexpr char16_t kNameUnits[] = {
    u'r', u'o', u't', u'R', u'O',    u'T',    u'.',     u'a',     u'A',      u'z',     u'Z',
    u'@', u'[', u'`', u'{', u'\xc0', u'\xe0', u'\x130', u'\x131', u'\xd800', u'\xdfff'};
// The same for the narrow names of suites, with the zero that ends such a name.
constexpr char kNameBytes[] = {'r', 'o', 't', 'R', 'T', '.',  'a',    'A',    'z',
                               'Z', '@', '[', '`', '{', '\0', '\xc0', '\xe0', '\xff'};

// Returns up to most units, mostly from kNameUnits, now and then any unit but U+FFFF.
inline std::u16string Units(FuzzedDataProvider& input, std::size_t most) {
  std::u16string text;
  const auto length = input.ConsumeIntegralInRange<std::size_t>(0, most);
  for (std::size_t i = 0; i < length; ++i) {
    if (input.ConsumeIntegralInRange(0, 7) != 0) {
      text += kNameUnits[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kNameUnits) - 1)];
    } else {
      text += static_cast<char16_t>(input.ConsumeIntegralInRange<std::uint16_t>(0, 0xFFFE));
    }
  }
  return text;
}

// Returns up to most bytes from kNameBytes.
inline std::string Bytes(FuzzedDataProvider& input, std::size_t most) {
  std::string text;
  const auto length = input.ConsumeIntegralInRange<std::size_t>(0, most);
  for (std::size_t i = 0; i < length; ++i) {
    text += kNameBytes[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kNameBytes) - 1)];
  }
  return text;
}

// Returns a request's path: often one that begins with the root's name or something close to it.
inline std::u16string RequestPath(FuzzedDataProvider& input, std::size_t most) {
  static const char16_t* const kStarts[] = {u"",      u"",    u"root",   u"root.",
                                            u"Root.", u"roo", u"x.root."};
  return kStarts[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kStarts) - 1)] +
         Units(input, most);
}

// Returns the name a suite given a narrow name gets: up to the first zero, a unit for each byte.
inline std::u16string Widened(const std::string& narrow) {
  std::u16string units;
  for (const char byte : narrow) {
    if (byte == '\0') break;
    units += static_cast<char16_t>(static_cast<unsigned char>(byte));
  }
  return units;
}

// Everything the targets reach of the context's internals, in one place, through the framework's
// access class.
namespace reach {
using Access = Vorn::detail::InternalAccess;
inline void Select(Vorn::TestContext& context, const UTF16String& path) {
  Access::Select(context, path);
}
inline bool IsSelected(const Vorn::TestContext& context, const UTF16String& name) {
  return Access::IsSelected(context, name);
}
inline const std::set<UTF16String>& Selection(const Vorn::TestContext& context) {
  return Access::Selection(context);
}
// Tells whether the context holds nothing of a request: flags down, selection and lists empty.
inline bool IsIdle(const Vorn::TestContext& context) {
  return !Access::Terminated(context) && !Access::Verbose(context) &&
         Access::Selection(context).empty() && Access::Passed(context).empty() &&
         Access::Failed(context).empty();
}
}  // namespace reach

// The selection of a request: the paths selected, each normalised, and the rule that matches them.
class SelectionModel {
 public:
  // A path that does not begin with "root" gets "root." in front; a path is kept once.
  VORN_FUZZ_MODEL void Select(const std::u16string& path) {
    paths_.insert(path.compare(0, 4, u"root") == 0 ? path : u"root." + path);
  }

  // A name is selected when it is not empty and a selected path is a prefix of it, A to Z
  // compared without their case.
  VORN_FUZZ_MODEL bool IsSelected(const std::u16string& name) const {
    if (name.empty()) return false;
    for (const std::u16string& path : paths_) {
      if (path.size() > name.size()) continue;
      bool prefix = true;
      for (std::size_t i = 0; i < path.size() && prefix; ++i) {
        prefix = Fold(path[i]) == Fold(name[i]);
      }
      if (prefix) return true;
    }
    return false;
  }

  const std::set<std::u16string>& Paths() const { return paths_; }

 private:
  VORN_FUZZ_MODEL static char16_t Fold(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
  }

  std::set<std::u16string> paths_;
};

// Returns the display path of a path: what a tokenizer over "." that skips repeated separators
// leaves after its first token, that is the path less its first component and the run of
// separators after it.
VORN_FUZZ_MODEL inline std::u16string DisplayPath(const std::u16string& path) {
  const std::size_t dot = path.find(u'.');
  if (dot == std::u16string::npos) return std::u16string();
  std::size_t start = dot + 1;
  while (start < path.size() && path[start] == u'.') ++start;
  return path.substr(start);
}

}  // namespace vorn_fuzz
