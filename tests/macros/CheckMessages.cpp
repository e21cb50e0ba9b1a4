// A test module whose cases fail every check of the macros, so that the console's output shows
// each message: values of every kind printed, and the function each message names.
//
// The tree it adds:
//   Checks
//     Ints         Eq, Ne, Lt, Le, Gt, Ge, MixedSigns
//     Doubles      Eq, Float, Near, NearNaN
//     Strings      Narrow, CStrings, UTF16, Invalid, Long
//     Chars        Narrow, UTF16
//     Containers   Vector, Map, Optional, PairAndTuple
//     UserTypes    Streamable, Printer, Bytes, Enum
//     Pointers     Null
//     Throws       Nothing, WrongType, NotAtAll, Something, Int, Foundation, TestError
//     Where        Helper, PlainCheck, Lambda
//     Passing      All
//     Trace        UTF8
#include <Vorn/VornUnitTesting.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace geo {

struct Point {
  int x;
  int y;
  bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

std::ostream& operator<<(std::ostream& out, const Point& point) {
  return out << "Point(" << point.x << ", " << point.y << ")";
}

}  // namespace geo

namespace shop {

struct Money {
  long cents;
  bool operator==(const Money& other) const { return cents == other.cents; }
};

// A type that prints without an operator<< of its own.
struct Handle {
  std::uint32_t id;
  bool operator==(const Handle& other) const { return id == other.id; }
};

enum class Color { kRed, kGreen };

}  // namespace shop

template <>
struct Vorn::ValuePrinter<shop::Money> {
  static void Print(std::ostream& out, const shop::Money& money) {
    out << money.cents / 100 << '.' << (money.cents % 100 < 10 ? "0" : "") << money.cents % 100
        << " EUR";
  }
};

namespace {

int Lookup(int key) {
  if (key > 3) throw std::out_of_range("no entry " + std::to_string(key));
  return key * 10;
}

VORN_TEST("Checks.Ints", Eq) {
  const int actual = 2 + 2;
  const int expected = 5;
  VORN_CHECK_EQ(actual, expected);
}

VORN_TEST("Checks.Ints", Ne) {
  const int count = 3;
  VORN_CHECK_NE(count, 3);
}

VORN_TEST("Checks.Ints", Lt) { VORN_CHECK_LT(Lookup(2), 20); }
VORN_TEST("Checks.Ints", Le) { VORN_CHECK_LE(Lookup(3), 20); }
VORN_TEST("Checks.Ints", Gt) { VORN_CHECK_GT(Lookup(1), 10); }
VORN_TEST("Checks.Ints", Ge) { VORN_CHECK_GE(-7, 7); }

// Compared as the language compares them, -1 would be greater than 0u.
VORN_TEST("Checks.Ints", MixedSigns) { VORN_CHECK_GT(-1, 0u); }

VORN_TEST("Checks.Doubles", Eq) { VORN_CHECK_EQ(0.1 + 0.2, 0.3); }
VORN_TEST("Checks.Doubles", Float) { VORN_CHECK_EQ(0.1f, 1.0f / 3); }

VORN_TEST("Checks.Doubles", Near) {
  const double measured = 1.5;
  VORN_CHECK_NEAR(measured, 1.7, 0.1);
}

VORN_TEST("Checks.Doubles", NearNaN) {
  VORN_CHECK_NEAR(std::numeric_limits<double>::quiet_NaN(), 0.0, 1e300);
}

VORN_TEST("Checks.Strings", Narrow) {
  const std::string greeting = "café\tcrème";
  VORN_CHECK_EQ(greeting, "café crème");
}

// Two copies of the same text at different addresses compare equal.
VORN_TEST("Checks.Strings", CStrings) {
  const char buffer[] = {'s', 'a', 'm', 'e', '\0'};
  const char* same = buffer;
  VORN_CHECK_EQ(same, "same");
  VORN_CHECK_LT(same, "other");
}

VORN_TEST("Checks.Strings", UTF16) {
  const UTF16String name = u"Grüße \U0001D11E";
  VORN_CHECK_EQ(name, u"Grüsse");
}

VORN_TEST("Checks.Strings", Invalid) {
  const std::string bytes = "\xff\x01 \"ok\"";
  VORN_CHECK_EQ(bytes, std::string("ok"));
}

VORN_TEST("Checks.Strings", Long) { VORN_CHECK_EQ(std::string(2000, 'x'), "x"); }

VORN_TEST("Checks.Chars", Narrow) {
  const char letter = 'a';
  VORN_CHECK_EQ(letter, '\n');
}

VORN_TEST("Checks.Chars", UTF16) { VORN_CHECK_EQ(u'é', u'\xD800'); }

VORN_TEST("Checks.Containers", Vector) {
  const std::vector<int> values = {1, 2, 3};
  VORN_CHECK_EQ(values, (std::vector<int>{1, 2}));
}

VORN_TEST("Checks.Containers", Map) {
  const std::map<std::string, int> stock = {{"apples", 3}, {"pears", 0}};
  VORN_CHECK_EQ(stock, (std::map<std::string, int>{{"apples", 3}}));
}

VORN_TEST("Checks.Containers", Optional) {
  const std::optional<int> found;
  VORN_CHECK_EQ(found, std::optional<int>(3));
}

VORN_TEST("Checks.Containers", PairAndTuple) {
  VORN_CHECK_EQ(std::make_pair(1, std::string("one")), std::make_pair(1, std::string("uno")));
}

VORN_TEST("Checks.UserTypes", Streamable) { VORN_CHECK_EQ((geo::Point{1, 2}), (geo::Point{2, 1})); }

VORN_TEST("Checks.UserTypes", Printer) {
  const shop::Money price{1250};
  VORN_CHECK_EQ(price, shop::Money{1205});
}

VORN_TEST("Checks.UserTypes", Bytes) {
  const std::vector<shop::Handle> open = {{42}};
  VORN_CHECK_EQ(open, (std::vector<shop::Handle>{{42}, {7}}));
}

VORN_TEST("Checks.UserTypes", Enum) { VORN_CHECK_EQ(shop::Color::kGreen, shop::Color::kRed); }

VORN_TEST("Checks.Pointers", Null) {
  const int* missing = nullptr;
  VORN_CHECK_NE(missing, nullptr);
}

VORN_TEST("Checks.Throws", Nothing) { VORN_CHECK_THROWS(Lookup(1)); }
VORN_TEST("Checks.Throws", WrongType) { VORN_CHECK_THROWS_AS(Lookup(5), std::invalid_argument); }
VORN_TEST("Checks.Throws", NotAtAll) { VORN_CHECK_THROWS_AS(Lookup(2), std::out_of_range); }
VORN_TEST("Checks.Throws", Something) { VORN_CHECK_NOTHROW(Lookup(4)); }
VORN_TEST("Checks.Throws", Int) { VORN_CHECK_NOTHROW(throw 7); }
VORN_TEST("Checks.Throws", Foundation) { VORN_CHECK_NOTHROW(throw Vorn::Exception("disk full")); }
VORN_TEST("Checks.Throws", TestError) { VORN_CHECK_NOTHROW(throw Vorn::TestError()); }

// A check in a function of its own names that function.
void CheckPositive(int value) { VORN_CHECK_GT(value, 0); }

VORN_TEST("Checks.Where", Helper) { CheckPositive(-3); }
VORN_TEST("Checks.Where", PlainCheck) { VORN_CHECK(1 + 1 == 3); }

VORN_TEST("Checks.Where", Lambda) {
  const auto check = [](int value) { VORN_CHECK_EQ(value % 2, 0); };
  check(4);
  check(5);
}

VORN_TEST("Checks.Passing", All) {
  const char first[] = "text";
  const std::string second = "text";
  VORN_CHECK_EQ(first, second);
  VORN_CHECK_EQ(first, "text");
  VORN_CHECK_LT(-1, 0u);
  VORN_CHECK_GE(4294967295u, -1);
  VORN_CHECK_NEAR(1.5, 1.7, 0.25);
  VORN_CHECK_NEAR(10, 12, 2);
  VORN_CHECK_THROWS(Lookup(4));
  VORN_CHECK_THROWS_AS(Lookup(4), std::out_of_range);
  VORN_CHECK_THROWS_AS(Lookup(4), std::exception);
  VORN_CHECK_NOTHROW(Lookup(3));
  VORN_CHECK_NE(u"a", u"b");
  VORN_CHECK_EQ((geo::Point{1, 2}), (geo::Point{1, 2}));
}

VORN_TEST("Checks.Trace", UTF8) {
  context.TraceOut() << Vorn::UTF8("café \U0001D11E, converted") << std::endl;
  context.TraceOut() << "café, widened byte by byte" << std::endl;
}

}  // namespace
