// Tests of UTF16String and the conversions between UTF-16 and narrow text.
#include <tessil/UTF16String.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>

namespace {

using tessil::utility::AsciiToUTF16;
using tessil::utility::UTF16ToUTF8;
using tessil::utility::UTF8ToUTF16;

static_assert(
    std::is_same_v<UTF16String,
                   std::basic_string<char16_t, std::char_traits<char16_t>,
                                     tessil::utility::SmallBlockAllocator::STLAllocator<char16_t>>>,
    "UTF16String is the host's basic_string of char16_t with its allocator");
static_assert(sizeof(UTF16String::value_type) == 2 && std::is_unsigned_v<UTF16String::value_type>,
              "a code unit is an unsigned 16-bit value");

// Units of a UTF-16 text as hexadecimal numbers, so that a mismatch shows which unit differs.
std::string Units(const UTF16String& text) {
  std::string result;
  char unit[8];
  for (char16_t c : text) {
    std::snprintf(unit, sizeof unit, "%s%04X", result.empty() ? "" : " ", static_cast<unsigned>(c));
    result += unit;
  }
  return result;
}

// Bytes of a narrow text as hexadecimal numbers.
std::string Bytes(const std::string& text) {
  std::string result;
  char byte[8];
  for (char c : text) {
    std::snprintf(byte, sizeof byte, "%s%02X", result.empty() ? "" : " ",
                  static_cast<unsigned>(static_cast<unsigned char>(c)));
    result += byte;
  }
  return result;
}

TEST(UTF16String, GrowsCopiesAndSwapsWithTheHostAllocator) {
  UTF16String a;
  for (int i = 0; i < 5000; ++i) a += static_cast<char16_t>(u'a' + i % 26);
  UTF16String b = a;
  b.append(u".tail");
  EXPECT_LT(a.compare(b), 0);
  EXPECT_EQ(b.substr(5000), u".tail");
  EXPECT_EQ(b.find(u'.', 100), 5000u);
  a.swap(b);
  EXPECT_EQ(a.size(), 5005u);
  EXPECT_EQ(b.size(), 5000u);
  b = UTF16String(u"short");
  b.resize(2);
  EXPECT_EQ(b, u"sh");
}

TEST(AsciiToUTF16, MakesOneUnitPerByteUpToTheFirstZero) {
  struct Case {
    const char* text;
    UTF16String expected;
  };
  const Case cases[] = {
      {"", u""},
      {"root", u"root"},
      {"root.Parser.Overflow", u"root.Parser.Overflow"},
      {"a\0b", u"a"},
      {" \t~\x7f", u" \t~\x7f"},
      // Bytes above 0x7F are widened as unsigned values, never sign-extended.
      {"\x80\xff", u"\x0080\x00ff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Units(AsciiToUTF16(c.text)), Units(c.expected)) << Bytes(c.text);
  }
}

// Well-formed texts in both encodings; each converts to the other.
struct Encoded {
  std::string utf8;
  UTF16String utf16;
};

const Encoded kWellFormed[] = {
    {"", u""},
    {"ASCII text.", u"ASCII text."},
    {std::string("\0", 1), UTF16String(1, u'\0')},
    {"\x7f", u"\x007f"},
    {"\xc2\x80", u"\x0080"},
    {"\xc3\xa9t\xc3\xa9", u"\x00e9t\x00e9"},
    {"\xdf\xbf", u"\x07ff"},
    {"\xe0\xa0\x80", u"\x0800"},
    {"\xe2\x82\xac", u"\x20ac"},
    {"\xed\x9f\xbf", u"\xd7ff"},
    {"\xee\x80\x80", u"\xe000"},
    {"\xef\xbf\xbd", u"\xfffd"},
    {"\xef\xbf\xbf", u"\xffff"},
    {"\xf0\x90\x80\x80", u"\xd800\xdc00"},
    {"\xf0\x9f\x98\x80", u"\xd83d\xde00"},
    {"\xf4\x8f\xbf\xbf", u"\xdbff\xdfff"},
    {"a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z", u"a\x00e9\x20ac\xd83d\xde00z"},
};

TEST(UTF8ToUTF16, ConvertsWellFormedText) {
  for (const Encoded& c : kWellFormed) {
    UTF16String out = u"stale";
    EXPECT_TRUE(UTF8ToUTF16(c.utf8, out)) << Bytes(c.utf8);
    EXPECT_EQ(Units(out), Units(c.utf16)) << Bytes(c.utf8);
    EXPECT_TRUE(tessil::utility::IsValidUTF8(c.utf8)) << Bytes(c.utf8);
    EXPECT_EQ(Units(tessil::utility::UTF8ToUTF16Lenient(c.utf8)), Units(c.utf16)) << Bytes(c.utf8);
  }
}

TEST(UTF16ToUTF8, ConvertsWellFormedText) {
  for (const Encoded& c : kWellFormed) {
    EXPECT_EQ(Bytes(UTF16ToUTF8(c.utf16)), Bytes(c.utf8)) << Units(c.utf16);
  }
}

TEST(UTF8ToUTF16, RejectsMalformedText) {
  const std::string cases[] = {
      "\xc0\x80",          // overlong zero
      "\xc1\xbf",          // overlong 2-byte form of U+007F
      "\xe0\x9f\xbf",      // overlong 3-byte form of U+07FF
      "\xf0\x8f\xbf\xbf",  // overlong 4-byte form of U+FFFF
      "\x80",              // stray continuation byte
      "a\xbf"
      "b",                         // stray continuation byte inside text
      "\xc3",                      // truncated 2-byte sequence
      "\xe2\x82",                  // truncated 3-byte sequence
      "\xf0\x9f\x98",              // truncated 4-byte sequence
      "ok\xe2\x82",                // truncated at the very end
      "\xc3(",                     // lead byte without its continuation
      "\xe2\x28\xac",              // continuation replaced by ASCII
      "\xed\xa0\x80",              // encoded high surrogate
      "\xed\xbf\xbf",              // encoded low surrogate
      "\xed\xa0\xbd\xed\xb8\x80",  // surrogate pair encoded as two 3-byte sequences
      "\xf4\x90\x80\x80",          // U+110000
      "\xf5\x80\x80\x80",          // lead byte beyond U+10FFFF
      "\xf8\x88\x80\x80\x80",      // 5-byte form
      "\xfe",
      "\xff",
  };
  for (const std::string& text : cases) {
    UTF16String out;
    EXPECT_FALSE(UTF8ToUTF16(text, out)) << Bytes(text);
    EXPECT_FALSE(tessil::utility::IsValidUTF8(text)) << Bytes(text);
  }
}

// Each byte that starts no well-formed sequence becomes one U+FFFD; the sequences around it stay.
TEST(UTF8ToUTF16Lenient, ReplacesEachBadByteAndKeepsTheRest) {
  const Encoded cases[] = {
      {"a\xc3(b", u"a\xfffd(b"},
      {"\xe2\x82", u"\xfffd\xfffd"},
      {"\xed\xa0\x80!", u"\xfffd\xfffd\xfffd!"},
      {"\xf0\x9f\x98\x80\xff\xc3\xa9", u"\xd83d\xde00\xfffd\x00e9"},
  };
  for (const Encoded& c : cases) {
    EXPECT_EQ(Units(tessil::utility::UTF8ToUTF16Lenient(c.utf8)), Units(c.utf16)) << Bytes(c.utf8);
  }
}

TEST(DecodeUTF8, GivesTheLengthAndCodePointOfTheFirstSequenceOnly) {
  char32_t codePoint = 0;
  EXPECT_EQ(tessil::utility::DecodeUTF8("\xe2\x82\xac and more", codePoint), 3u);
  EXPECT_EQ(codePoint, U'\x20ac');
  EXPECT_EQ(tessil::utility::DecodeUTF8("\xf0\x9f\x98\x80", codePoint), 4u);
  EXPECT_EQ(codePoint, U'\x1f600');
  codePoint = 7;
  EXPECT_EQ(tessil::utility::DecodeUTF8("\xc3", codePoint), 0u);
  EXPECT_EQ(tessil::utility::DecodeUTF8("", codePoint), 0u);
  EXPECT_EQ(codePoint, 7u);
}

TEST(UTF16ToUTF8, ReplacesLoneSurrogatesWithTheReplacementCharacter) {
  struct Case {
    UTF16String utf16;
    std::string utf8;
  };
  const Case cases[] = {
      {u"\xd800", "\xef\xbf\xbd"},
      {u"\xdbff", "\xef\xbf\xbd"},
      {u"\xdc00", "\xef\xbf\xbd"},
      {u"\xdfff", "\xef\xbf\xbd"},
      {u"a\xd83d"
       u"b",
       "a\xef\xbf\xbd"
       "b"},
      {u"a\xde00"
       u"b",
       "a\xef\xbf\xbd"
       "b"},
      // A low surrogate before a high one is no pair.
      {u"\xde00\xd83d", "\xef\xbf\xbd\xef\xbf\xbd"},
      // Two high surrogates: the first is lone, the second pairs with what follows.
      {u"\xd83d\xd83d\xde00", "\xef\xbf\xbd\xf0\x9f\x98\x80"},
      {u"\xd83d\xde00\xde00", "\xf0\x9f\x98\x80\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bytes(UTF16ToUTF8(c.utf16)), Bytes(c.utf8)) << Units(c.utf16);
  }
}

TEST(AppendUTF16AsUTF8, AppendsOnlyTheGivenUnits) {
  const char16_t units[] = u"x\xd83d\xde00y";
  std::string out = "kept:";
  tessil::utility::AppendUTF16AsUTF8(units, 1, out);
  EXPECT_EQ(out, "kept:x");
  // A pair cut by the count leaves a lone high surrogate.
  tessil::utility::AppendUTF16AsUTF8(units + 1, 1, out);
  EXPECT_EQ(Bytes(out), Bytes("kept:x\xef\xbf\xbd"));
  tessil::utility::AppendUTF16AsUTF8(units + 1, 3, out);
  EXPECT_EQ(Bytes(out), Bytes("kept:x\xef\xbf\xbd\xf0\x9f\x98\x80y"));
}

}  // namespace

// Long ASCII runs take a faster path than the rest: a character of every length placed at every
// position of texts of every length up to 40 units must still come out as its plain form.
TEST(UTF16ToUTF8, KeepsEveryCharacterWhereverItStandsInALongText) {
  struct Character {
    UTF16String units;
    std::string utf8;
  };
  const Character characters[] = {
      {u"\u00e9", "\xc3\xa9"},
      {u"\u20ac", "\xe2\x82\xac"},
      {u"\U0001D11E", "\xf0\x9d\x84\x9e"},
      {UTF16String(1, u'\xD800'), "\xef\xbf\xbd"},
  };
  for (std::size_t length = 0; length <= 40; ++length) {
    UTF16String ascii;
    std::string asciiUtf8;
    for (std::size_t i = 0; i < length; ++i) {
      ascii.push_back(static_cast<char16_t>(u'a' + i % 26));
      asciiUtf8.push_back(static_cast<char>('a' + i % 26));
    }
    EXPECT_EQ(UTF16ToUTF8(ascii), asciiUtf8) << length;
    for (const Character& c : characters) {
      for (std::size_t at = 0; at <= length; ++at) {
        const UTF16String text = ascii.substr(0, at) + c.units + ascii.substr(at);
        const std::string expected = asciiUtf8.substr(0, at) + c.utf8 + asciiUtf8.substr(at);
        EXPECT_EQ(Bytes(UTF16ToUTF8(text)), Bytes(expected)) << length << " at " << at;
      }
    }
  }
}
