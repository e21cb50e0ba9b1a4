// How values print in failure messages: one table per family of types.
#include <gtest/gtest.h>

#include <Vorn/ValuePrinter.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <tessil/UTF16String.h>

namespace {

// Both members are finished strings, so one table can mix values of unrelated types: each row
// calls ValueText itself and keeps only the text.
struct Printed {
  std::string text;      // what ValueText made
  std::string expected;  // what it should have made
};

// A mismatch is recorded with its zero-based row and the loop goes on, so one run reports all the
// wrong rows of a table.
void ExpectAll(const std::vector<Printed>& table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].text, table[i].expected) << "row " << i;
  }
}

// The short base and the negative enumerator show that an enumeration prints as its signed number:
// kA gives -2, not a wrapped value or a name.
enum class Scoped : short { kA = -2, kB = 7 };
enum Unscoped { kFirst = 3 };

struct Streamed {
  int value;
};
// This has to stay in the namespace of Streamed: the printer's templates are defined earlier, in
// the header, and can find it only through the argument's type.
std::ostream& operator<<(std::ostream& out, const Streamed& streamed) {
  return out << "Streamed#" << streamed.value;
}

struct Custom {
  int value;
};

// Has neither a stream operator nor a ValuePrinter specialization, so it prints as raw bytes. Two
// 16-bit members leave no padding, which keeps all four bytes determined.
struct Opaque {
  std::uint16_t low;
  std::uint16_t high;
};

}  // namespace

// A specialization can't be declared inside the unnamed namespace, which is why that namespace
// closes before it and opens again after. It must also come before the first use that would
// instantiate ValuePrinter<Custom>.
template <>
struct Vorn::ValuePrinter<Custom> {
  static void Print(std::ostream& out, const Custom& custom) {
    out << "<custom " << custom.value << '>';
  }
};

namespace {

// Floating-point values print with the fewest digits that read back as the same value in their own
// type: 0.1 + 0.2 needs 17 digits, while 0.1f stays 0.1 because it isn't widened to double first.
// Signed and unsigned char count as numbers here, unlike plain char.
TEST(ValuePrinterTest, Numbers) {
  ExpectAll({
      {Vorn::ValueText(true), "true"},
      {Vorn::ValueText(false), "false"},
      {Vorn::ValueText(0), "0"},
      {Vorn::ValueText(-42), "-42"},
      {Vorn::ValueText(std::numeric_limits<long long>::min()), "-9223372036854775808"},
      {Vorn::ValueText(std::numeric_limits<unsigned long long>::max()), "18446744073709551615"},
      {Vorn::ValueText(static_cast<signed char>(-5)), "-5"},
      {Vorn::ValueText(static_cast<unsigned char>(200)), "200"},
      {Vorn::ValueText(static_cast<std::uint8_t>(65)), "65"},
      {Vorn::ValueText(0.1), "0.1"},
      {Vorn::ValueText(0.1 + 0.2), "0.30000000000000004"},
      {Vorn::ValueText(0.1f), "0.1"},
      {Vorn::ValueText(1.0 / 3), "0.3333333333333333"},
      {Vorn::ValueText(1e20), "1e+20"},
      {Vorn::ValueText(5.0), "5"},
      {Vorn::ValueText(-0.0), "-0"},
      {Vorn::ValueText(std::numeric_limits<double>::infinity()), "inf"},
      {Vorn::ValueText(-std::numeric_limits<double>::infinity()), "-inf"},
      {Vorn::ValueText(std::numeric_limits<double>::quiet_NaN()), "nan"},
      {Vorn::ValueText(2.5L), "2.5"},
      {Vorn::ValueText(Scoped::kA), "-2"},
      {Vorn::ValueText(Scoped::kB), "7"},
      {Vorn::ValueText(kFirst), "3"},
  });
}

// Only the enclosing kind of quote is escaped, so '"' stays bare. Code units that are no character
// by themselves print as escapes: the byte e9, the surrogate D800, and 0x110000, which is one past
// the last code point and takes the eight-digit form.
TEST(ValuePrinterTest, Characters) {
  ExpectAll({
      {Vorn::ValueText('a'), "'a'"},
      {Vorn::ValueText('\''), "'\\''"},
      {Vorn::ValueText('"'), "'\"'"},
      {Vorn::ValueText('\\'), "'\\\\'"},
      {Vorn::ValueText('\n'), "'\\n'"},
      {Vorn::ValueText('\0'), "'\\0'"},
      {Vorn::ValueText('\x1b'), "'\\x1b'"},
      {Vorn::ValueText('\x7f'), "'\\x7f'"},
      {Vorn::ValueText('\xe9'), "'\\xe9'"},
      {Vorn::ValueText(u'é'), "u'é'"},
      {Vorn::ValueText(u'\t'), "u'\\t'"},
      {Vorn::ValueText(static_cast<char16_t>(0xD800)), "u'\\ud800'"},
      {Vorn::ValueText(U'\U0001D11E'), "U'\U0001D11E'"},
      {Vorn::ValueText(static_cast<char32_t>(0x110000)), "U'\\U00110000'"},
      {Vorn::ValueText(static_cast<char32_t>(0x85)), "U'\\u0085'"},
      {Vorn::ValueText(L'x'), "L'x'"},
  });
}

TEST(ValuePrinterTest, NarrowTextIsUTF8) {
  // With no terminator, the array's bound has to end the text; reading on for a zero would leave
  // the array.
  const char unterminated[3] = {'a', 'b', 'c'};
  // The six elements after "ab" are zero, and the text ends at the first of them. A std::string
  // instead keeps its embedded zero, as the "a\0b" row shows.
  char withZero[8] = "ab";
  const char* null = nullptr;
  ExpectAll({
      {Vorn::ValueText(std::string("café")), "\"café\""},
      {Vorn::ValueText(std::string_view("a\"b\\c")), "\"a\\\"b\\\\c\""},
      {Vorn::ValueText("tab\there\r\n"), "\"tab\\there\\r\\n\""},
      {Vorn::ValueText(std::string("a\0b", 3)), "\"a\\0b\""},
      {Vorn::ValueText(std::string("\x01\x7f")), "\"\\x01\\x7f\""},
      {Vorn::ValueText(std::string("\U0001D11E")), "\"\U0001D11E\""},
      // Not UTF-8: a lone continuation byte, a cut sequence, an overlong form, a surrogate.
      {Vorn::ValueText(std::string("\x80")), "\"\\x80\""},
      {Vorn::ValueText(std::string("\xc3")), "\"\\xc3\""},
      {Vorn::ValueText(std::string("\xc0\xaf")), "\"\\xc0\\xaf\""},
      {Vorn::ValueText(std::string("\xed\xa0\x80")), "\"\\xed\\xa0\\x80\""},
      {Vorn::ValueText(std::string("\xc2\x85")), "\"\\u0085\""},
      {Vorn::ValueText(unterminated), "\"abc\""},
      {Vorn::ValueText(withZero), "\"ab\""},
      {Vorn::ValueText(static_cast<const char*>(withZero)), "\"ab\""},
      {Vorn::ValueText(null), "nullptr"},
      {Vorn::ValueText(std::string()), "\"\""},
  });
}

TEST(ValuePrinterTest, WideTextIsWrittenAsUTF8) {
  const UTF16String host = u"Grüße";
  const char16_t* null = nullptr;
  ExpectAll({
      {Vorn::ValueText(host), "u\"Grüße\""},
      {Vorn::ValueText(std::u16string(u"\U0001D11E\n")), "u\"\U0001D11E\\n\""},
      {Vorn::ValueText(std::u16string(1, static_cast<char16_t>(0xDC00))), "u\"\\udc00\""},
      {Vorn::ValueText(std::u16string{static_cast<char16_t>(0xD834), u'x'}), "u\"\\ud834x\""},
      {Vorn::ValueText(u"\"q\""), "u\"\\\"q\\\"\""},
      {Vorn::ValueText(null), "nullptr"},
      {Vorn::ValueText(std::u32string(U"é\U0001D11E")), "U\"é\U0001D11E\""},
      {Vorn::ValueText(std::wstring(L"wide é")), "L\"wide é\""},
  });
}

// The addresses are made from integers and are only printed, never dereferenced. They come out in
// lower-case hexadecimal without leading zeros.
TEST(ValuePrinterTest, PointersAndNull) {
  const int* null = nullptr;
  void (*noFunction)() = nullptr;
  ExpectAll({
      {Vorn::ValueText(nullptr), "nullptr"},
      {Vorn::ValueText(null), "nullptr"},
      {Vorn::ValueText(noFunction), "nullptr"},
      {Vorn::ValueText(reinterpret_cast<const void*>(std::uintptr_t{0x1234abcd})), "0x1234abcd"},
      {Vorn::ValueText(reinterpret_cast<int*>(std::uintptr_t{0x10})), "0x10"},
  });
}

// Elements print by the same rules as single values, at any depth: strings keep their quotes
// inside a container, and 3.0 in a tuple is 3. The set lists "a" first because it iterates in
// sorted order.
TEST(ValuePrinterTest, Composites) {
  ExpectAll({
      {Vorn::ValueText(std::vector<int>{1, 2, 3}), "{1, 2, 3}"},
      {Vorn::ValueText(std::vector<int>{}), "{}"},
      {Vorn::ValueText(std::set<std::string>{"b", "a"}), "{\"a\", \"b\"}"},
      {Vorn::ValueText(std::map<int, std::string>{{1, "one"}, {2, "two"}}),
       "{(1, \"one\"), (2, \"two\")}"},
      {Vorn::ValueText(std::vector<std::vector<char>>{{'x'}, {}}), "{{'x'}, {}}"},
      {Vorn::ValueText(std::pair<int, double>(1, 2.5)), "(1, 2.5)"},
      {Vorn::ValueText(std::make_tuple(1, "two", 3.0)), "(1, \"two\", 3)"},
      {Vorn::ValueText(std::tuple<>()), "()"},
      {Vorn::ValueText(std::optional<int>()), "nullopt"},
      {Vorn::ValueText(std::optional<std::string>("x")), "optional(\"x\")"},
      {Vorn::ValueText(std::vector<std::optional<int>>{std::nullopt, 4}), "{nullopt, optional(4)}"},
  });
  const int array[] = {4, 5};
  EXPECT_EQ(Vorn::ValueText(array), "{4, 5}");
}

// The bytes of Opaque are listed in memory order, so these rows expect a little-endian machine:
// 0x0201 gives 01 02 and 0xff00 gives 00 ff.
TEST(ValuePrinterTest, UserTypes) {
  ExpectAll({
      {Vorn::ValueText(Streamed{3}), "Streamed#3"},
      {Vorn::ValueText(std::vector<Streamed>{{1}, {2}}), "{Streamed#1, Streamed#2}"},
      {Vorn::ValueText(Custom{9}), "<custom 9>"},
      {Vorn::ValueText(std::make_pair(Custom{1}, Streamed{2})), "(<custom 1>, Streamed#2)"},
      {Vorn::ValueText(Opaque{0x0201, 0xff00}), "<4 bytes: 01 02 00 ff>"},
      {Vorn::ValueText(std::optional<Opaque>(Opaque{1, 0})), "optional(<4 bytes: 01 00 00 00>)"},
  });
}

TEST(ValuePrinterTest, LongValuesAreCut) {
  // The limit is 1024 bytes with the quotes counted: 1022 characters and two quotes just fit. One
  // more character makes 1025, so the closing quote is lost and the marker follows the first 1024
  // bytes.
  EXPECT_EQ(Vorn::ValueText(std::string(1022, 'x')), "\"" + std::string(1022, 'x') + "\"");
  EXPECT_EQ(Vorn::ValueText(std::string(1023, 'x')), "\"" + std::string(1023, 'x') + "...(cut)");
  EXPECT_EQ(Vorn::ValueText(std::string(5000, 'x')), "\"" + std::string(1023, 'x') + "...(cut)");

  // A cut never splits a UTF-8 character: byte 1024 would be the middle of the 512th é.
  std::string accents;
  for (int i = 0; i < 600; ++i) accents += "é";
  std::string kept;
  // An é takes two bytes, so the opening quote and 511 of them fill 1023 bytes. The 512th would
  // need bytes 1024 and 1025 and is dropped whole, leaving the kept part one byte under the limit.
  for (int i = 0; i < 511; ++i) kept += "é";
  EXPECT_EQ(Vorn::ValueText(accents), "\"" + kept + "...(cut)");

  std::vector<int> many(100000);
  std::string printed = "{";
  // Builds just enough of the list to pass the limit: "{0" and 341 times ", 0" make 1025 bytes.
  // Cutting to 1024 then removes the last 0, so the expected text ends in a comma and a space
  // before the marker.
  for (std::size_t i = 0; printed.size() <= 1024; ++i) printed += (i == 0 ? "0" : ", 0");
  printed.resize(1024);
  EXPECT_EQ(Vorn::ValueText(many), printed + "...(cut)");
}

}  // namespace
