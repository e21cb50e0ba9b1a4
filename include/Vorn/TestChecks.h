// Checks that print the values they compare, and expectations that let the test body go on.
//
// A failed check throws a TestFailure through ThrowTestFailure, so its message has the shape of
// VORN_CHECK's: "TEXT; file: FILE; line: LINE; function: FUNCTION". TEXT holds the expressions as
// written and the values they had, printed by ValuePrinter (Vorn/ValuePrinter.h):
//
//   VORN_CHECK_EQ(actual, expected)         actual == expected (4 vs 5)
//   VORN_CHECK_NE/LT/LE/GT/GE(a, b)         a != b (4 vs 4), a < b (5 vs 4), ...
//   VORN_CHECK_NEAR(x, 1.7, 0.1)            |x - 1.7| <= 0.1 (1.5 vs 1.7, difference
//                                           0.19999999999999996, tolerance 0.1)
//   VORN_CHECK_THROWS(statement)            statement throws (nothing was thrown)
//   VORN_CHECK_THROWS_AS(statement, Type)   statement throws Type (nothing was thrown), or
//                                           (it threw std::out_of_range: "vector::at")
//   VORN_CHECK_NOTHROW(statement)           statement throws nothing (it threw int)
//   VORN_CHECK_THROWS_WITH(statement, "x")  statement throws with "x" (it threw
//                                           std::runtime_error: "y"), or (nothing was thrown)
//
// Two narrow texts that VORN_CHECK_EQ finds unequal, either longer than 64 bytes or holding a
// line end, also show where they first differ, after the values: ', first difference at index 70
// (line 2, column 5): ..."abcX" vs ..."abcY"', up to 16 bytes each side of it.
//
// VORN_INFO(stream expression) notes a text for every failure reported in the rest of its block:
// each failure's message is followed by one line per note in scope, outermost first,
// "    info: " and the text.
//
// Inside a VORN_TEST body (Vorn/TestMacros.h) FUNCTION is the case's qualified name, such as
// root.Parser.Limits.Max; elsewhere it is the enclosing function's own name. Text that is not
// ASCII (a printed string, an expression holding a literal) reaches the message as UTF-8 read
// into UTF-16, so the console shows it as written.
//
// Each operand is evaluated exactly once. Two C strings (pointers to or arrays of char, char16_t,
// char32_t or wchar_t) compare as text, not as addresses; a null pointer equals only a null
// pointer and orders before any text. Two integers compare by value whatever their signedness,
// so -1 is less than 0u.
//
// An expectation (VORN_EXPECT, VORN_EXPECT_EQ ... VORN_EXPECT_NOTHROW) records its message and the
// body goes on. When the body of a VORN_TEST, VORN_TEST_F or VORN_TEST_TABLE case ends, the case
// fails with every recorded message, one per line, in order. A later failed check (any
// TestFailure: these checks, VORN_CHECK, ThrowTestFailure) fails the case with the recorded
// messages first and its own last; so does a standard exception, which the case's failure names
// by its type and what() (see Vorn/TestMacros.h). Any other exception still fails the case and
// stops the run as it always does, the runner logging its own text for it: so the recorded
// messages are written to the trace stream, one line each, before the exception reaches the runner.
// Outside the case bodies of the macros nothing records expectations, and a failed expectation
// throws at once, as a check does. Expectations are recorded for the thread that runs the tests;
// use them there. A thread that a case's body started and left running may still fail a check
// written in that body (in a lambda, say) after the case ended: while another case or none runs,
// that failure is charged to no case but handed to the host (Vorn::SetLateFailureHandler in
// Vorn/TestListener.h); an expectation then returns, a check still throws its TestFailure into
// the thread's own code, which must catch it (a thread that lets it out ends the process). The
// rows of a table and the types of a typed case count as one case here, and so do two runs of
// one case. Checks written elsewhere (a hand-written TestCaseBase, a helper function) cannot
// tell their case: an expectation is recorded into whichever macro case runs, as above.
#pragma once

#include <exception>
#include <type_traits>
#include <typeinfo>

#include <tessil/UTF16String.h>

#include "Vorn/ExceptionDescription.h"
#include "Vorn/Export.h"
#include "Vorn/TestFailure.h"
#include "Vorn/ValuePrinter.h"

namespace Vorn {
namespace detail {

// What a failure does: a check throws at once, an expectation is recorded.
enum class FailureKind : unsigned char { kCheck, kExpectation };

// One check as written: a constant of its own beside it, so that the check passes one address.
struct CheckInfo {
  const char* file;
  const char* function;  // the enclosing function's name, __func__; null in a case's body
  const char* text;      // what was checked, as written: "a == b", "statement throws Type"
  int line;
  FailureKind kind;
  bool inCaseBody;  // written in a VORN_TEST body: the message names the running case
  // The entry of the macro case whose body holds the check, or null: a failure on another thread
  // while that case does not run is not charged to the case that runs.
  const void* origin;
};

// Fails with the check's own text (UTF-8): throws a TestFailure for a check, records the message
// for an expectation (or throws too, when no VORN_TEST case is running).
VORNUNITTESTING_API void ReportFailure(const CheckInfo& check);

// Fails a comparison: the check's text, then both printed values in parentheses.
VORNUNITTESTING_API void ReportComparison(const CheckInfo& check, PrintFunction printA,
                                          const void* a, PrintFunction printB, const void* b);

// Fails an equality of two narrow texts a and b, printed by printA and printB: as
// ReportComparison, and, when either is longer than a line, where they first differ.
VORNUNITTESTING_API void ReportTextComparison(const CheckInfo& check, PrintFunction printA,
                                              const void* a, PrintFunction printB, const void* b,
                                              std::string_view textA, std::string_view textB);

// Fails VORN_CHECK_NEAR; all four values have the one type that print prints.
VORNUNITTESTING_API void ReportNear(const CheckInfo& check, PrintFunction print, const void* a,
                                    const void* b, const void* difference, const void* tolerance);

// Fails a statement that was to throw and did not.
VORNUNITTESTING_API void ReportNotThrown(const CheckInfo& check);

// Fails a statement that threw what it was not to throw, saying what it threw.
VORNUNITTESTING_API void ReportThrown(const CheckInfo& check, const ExceptionDescription& thrown);

// Fails, unless the message of what a statement threw is text, saying what it threw.
VORNUNITTESTING_API void CompareThrownText(const CheckInfo& check,
                                           const ExceptionDescription& thrown,
                                           std::string_view text);

// A note of VORN_INFO: print writes it, with object, when a failure is reported while it exists.
struct Note {
  void (*print)(std::ostream& out, const void* object);
  const void* object;
};

// Fails unless run(statement), in a child process, ends the child by a signal or a non-zero exit
// status with standard error that the regular expression pattern (ECMAScript) finds in.
VORNUNITTESTING_API void CheckDeath(const CheckInfo& check, void (*run)(void* statement),
                                    void* statement, const char* pattern);

// Adds the note to the notes of the thread's failures, and takes the last one added away again.
VORNUNITTESTING_API void PushNote(const Note& note);
VORNUNITTESTING_API void PopNote();

// The scope of one note, made by VORN_INFO.
class ScopedNote {
 public:
  template <typename Write>
  explicit ScopedNote(const Write& write) {
    PushNote(Note{
        [](std::ostream& out, const void* object) { (*static_cast<const Write*>(object))(out); },
        &write});
  }
  ScopedNote(const ScopedNote&) = delete;
  ScopedNote& operator=(const ScopedNote&) = delete;
  ~ScopedNote() { PopNote(); }
};

// Fails a statement that threw what it was not to throw; called inside the catch handler, it
// tells what is being handled. It is inline so that it runs in the module that handles the
// exception: a Windows DLL may keep the exceptions it handles in a runtime of its own.
inline void ReportThrown(const CheckInfo& check) {
  ReportThrown(check, DescribeCurrentException());
}

enum class Relation { kEq, kNe, kLt, kLe, kGt, kGe };

template <typename T>
constexpr bool kIsCString =
    !std::is_void_v<TextPointerChar<T>> || !std::is_void_v<TextArrayChar<T>>;

template <typename T>
using CStringChar =
    std::conditional_t<std::is_void_v<TextPointerChar<T>>, TextArrayChar<T>, TextPointerChar<T>>;

template <typename A, typename B>
constexpr bool kCompareAsText =
    kIsCString<A>&& kIsCString<B>&& std::is_same_v<CStringChar<A>, CStringChar<B>>;

// bool is left out: it compares as the 0 or 1 it promotes to.
template <typename A, typename B>
constexpr bool kMixedSignIntegers =
    std::is_integral_v<A>&& std::is_integral_v<B> && !std::is_same_v<A, bool> &&
    !std::is_same_v<B, bool> && std::is_signed_v<A> != std::is_signed_v<B>;

// Orders two C strings of one character type as text; null first.
template <typename Char>
int CompareText(const Char* a, const Char* b) {
  if (a == nullptr || b == nullptr) return (a != nullptr) - (b != nullptr);
  const int order = std::basic_string_view<Char>(a).compare(b);
  return (order > 0) - (order < 0);
}

// Orders two integers of different signedness by value.
template <typename A, typename B>
int CompareMixedSigns(A a, B b) {
  if constexpr (std::is_signed_v<A>) {
    if (a < 0) return -1;
    const auto unsignedA = static_cast<std::make_unsigned_t<A>>(a);
    return (unsignedA > b) - (unsignedA < b);
  } else {
    return -CompareMixedSigns(b, a);
  }
}

template <Relation R>
constexpr bool Holds(int order) {
  switch (R) {
    case Relation::kEq:
      return order == 0;
    case Relation::kNe:
      return order != 0;
    case Relation::kLt:
      return order < 0;
    case Relation::kLe:
      return order <= 0;
    case Relation::kGt:
      return order > 0;
    case Relation::kGe:
      return order >= 0;
  }
  return false;
}

// Tells whether a R b holds.
template <Relation R, typename A, typename B>
bool Holds(const A& a, const B& b) {
  if constexpr (kCompareAsText<A, B>) {
    using Char = CStringChar<A>;
    return Holds<R>(CompareText<Char>(a, b));
  } else if constexpr (kMixedSignIntegers<A, B>) {
    return Holds<R>(CompareMixedSigns(a, b));
  } else if constexpr (R == Relation::kEq) {
    return a == b ? true : false;
  } else if constexpr (R == Relation::kNe) {
    return a != b ? true : false;
  } else if constexpr (R == Relation::kLt) {
    return a < b ? true : false;
  } else if constexpr (R == Relation::kLe) {
    return a <= b ? true : false;
  } else if constexpr (R == Relation::kGt) {
    return a > b ? true : false;
  } else {
    return a >= b ? true : false;
  }
}

template <typename T>
constexpr bool kIsNarrowText = std::is_convertible_v<const T&, std::string_view>;

template <typename T>
bool IsNullText(const T& value) {
  if constexpr (std::is_pointer_v<T>) {
    return value == nullptr;
  } else {
    return false;
  }
}

template <Relation R, typename A, typename B>
void Compare(const CheckInfo& check, const A& a, const B& b) {
  if (Holds<R>(a, b)) return;
  if constexpr (R == Relation::kEq && kIsNarrowText<A> && kIsNarrowText<B>) {
    if (!IsNullText(a) && !IsNullText(b)) {
      ReportTextComparison(check, &PrintErased<A>, &a, &PrintErased<B>, &b, std::string_view(a),
                           std::string_view(b));
      return;
    }
  }
  ReportComparison(check, &PrintErased<A>, &a, &PrintErased<B>, &b);
}

template <typename A, typename B, typename T>
void CompareNear(const CheckInfo& check, const A& a, const B& b, const T& tolerance) {
  using Common = std::common_type_t<A, B, T>;
  static_assert(std::is_arithmetic_v<Common>, "VORN_CHECK_NEAR compares numbers");
  const Common x = a;
  const Common y = b;
  const Common t = tolerance;
  const Common difference = x > y ? x - y : y - x;
  // Written so that a NaN anywhere fails.
  if (!(x == y || difference <= t)) {
    ReportNear(check, &PrintErased<Common>, &x, &y, &difference, &t);
  }
}

}  // namespace detail
}  // namespace Vorn

// Declares the check's CheckInfo, vorn_detail_check. A module holds one per check, which the
// loader relocates: alignas(8), their natural alignment, keeps the compiler from padding each of
// them to 32 bytes, and a case's body, whose messages name the case, leaves out __func__.
#define VORN_DETAIL_CHECK_INFO(kind, text)                                                        \
  alignas(8) static constexpr ::Vorn::detail::CheckInfo vorn_detail_check {                       \
    __FILE__, vorn_detail_site::kInCaseBody ? nullptr : __func__, text, __LINE__,                 \
        ::Vorn::detail::FailureKind::kind, vorn_detail_site::kInCaseBody, vorn_detail_site::kCase \
  }

#define VORN_DETAIL_COMPARE(kind, relation, op, a, b)                                     \
  do {                                                                                    \
    VORN_DETAIL_CHECK_INFO(kind, #a " " #op " " #b);                                      \
    ::Vorn::detail::Compare<::Vorn::detail::Relation::relation>(vorn_detail_check, a, b); \
  } while (false)

#define VORN_DETAIL_NEAR(kind, a, b, tolerance)                       \
  do {                                                                \
    VORN_DETAIL_CHECK_INFO(kind, "|" #a " - " #b "| <= " #tolerance); \
    ::Vorn::detail::CompareNear(vorn_detail_check, a, b, tolerance);  \
  } while (false)

#define VORN_DETAIL_CONDITION(kind, condition)          \
  do {                                                  \
    if (!(condition)) {                                 \
      VORN_DETAIL_CHECK_INFO(kind, #condition);         \
      ::Vorn::detail::ReportFailure(vorn_detail_check); \
    }                                                   \
  } while (false)

#define VORN_DETAIL_THROWS(kind, statement)               \
  do {                                                    \
    bool vorn_detail_threw = false;                       \
    try {                                                 \
      statement;                                          \
    } catch (...) {                                       \
      vorn_detail_threw = true;                           \
    }                                                     \
    if (!vorn_detail_threw) {                             \
      VORN_DETAIL_CHECK_INFO(kind, #statement " throws"); \
      ::Vorn::detail::ReportNotThrown(vorn_detail_check); \
    }                                                     \
  } while (false)

#define VORN_DETAIL_THROWS_AS(kind, statement, Type)                            \
  do {                                                                          \
    VORN_DETAIL_CHECK_INFO(kind, #statement " throws " #Type);                  \
    bool vorn_detail_threw = false;                                             \
    try {                                                                       \
      statement;                                                                \
    } catch (const Type&) {                                                     \
      vorn_detail_threw = true;                                                 \
    } catch (...) {                                                             \
      vorn_detail_threw = true;                                                 \
      ::Vorn::detail::ReportThrown(vorn_detail_check);                          \
    }                                                                           \
    if (!vorn_detail_threw) ::Vorn::detail::ReportNotThrown(vorn_detail_check); \
  } while (false)

#define VORN_DETAIL_THROWS_WITH(kind, statement, text)                                         \
  do {                                                                                         \
    VORN_DETAIL_CHECK_INFO(kind, #statement " throws with " #text);                            \
    bool vorn_detail_threw = false;                                                            \
    try {                                                                                      \
      statement;                                                                               \
    } catch (...) {                                                                            \
      vorn_detail_threw = true;                                                                \
      ::Vorn::detail::CompareThrownText(vorn_detail_check, ::Vorn::DescribeCurrentException(), \
                                        text);                                                 \
    }                                                                                          \
    if (!vorn_detail_threw) ::Vorn::detail::ReportNotThrown(vorn_detail_check);                \
  } while (false)

// The text is spelled by the outer macro, before a macro in the statement (stderr) expands.
#define VORN_DETAIL_DEATH(kind, text, statement, pattern)                           \
  do {                                                                              \
    VORN_DETAIL_CHECK_INFO(kind, text);                                             \
    auto vorn_detail_statement = [&]() { statement; };                              \
    ::Vorn::detail::CheckDeath(                                                     \
        vorn_detail_check,                                                          \
        [](void* run) { (*static_cast<decltype(vorn_detail_statement)*>(run))(); }, \
        &vorn_detail_statement, pattern);                                           \
  } while (false)

#define VORN_DETAIL_INFO(id, ...)                                                      \
  const auto VORN_DETAIL_INFO_CAT(id, _write) = [&](::std::ostream& vorn_detail_out) { \
    vorn_detail_out << __VA_ARGS__;                                                    \
  };                                                                                   \
  const ::Vorn::detail::ScopedNote VORN_DETAIL_INFO_CAT(id,                            \
                                                        _scope)(VORN_DETAIL_INFO_CAT(id, _write))
#define VORN_DETAIL_INFO_CAT2(a, b) a##b
#define VORN_DETAIL_INFO_CAT(a, b) VORN_DETAIL_INFO_CAT2(a, b)

// Adds a note to every failure reported until the end of the enclosing block: the values written
// as to a std::ostream (VORN_INFO("row " << i << " of " << rows.size())), formed when a failure
// is reported, from the values they have then.
#define VORN_INFO(...) \
  VORN_DETAIL_INFO(VORN_DETAIL_INFO_CAT(vorn_detail_info_, __COUNTER__), __VA_ARGS__)

#define VORN_DETAIL_NOTHROW(kind, statement)                      \
  do {                                                            \
    try {                                                         \
      statement;                                                  \
    } catch (...) {                                               \
      VORN_DETAIL_CHECK_INFO(kind, #statement " throws nothing"); \
      ::Vorn::detail::ReportThrown(vorn_detail_check);            \
    }                                                             \
  } while (false)

// Fails the case unless a == b, printing both values.
#define VORN_CHECK_EQ(a, b) VORN_DETAIL_COMPARE(kCheck, kEq, ==, a, b)
// Fails the case unless a != b.
#define VORN_CHECK_NE(a, b) VORN_DETAIL_COMPARE(kCheck, kNe, !=, a, b)
// Fails the case unless a < b.
#define VORN_CHECK_LT(a, b) VORN_DETAIL_COMPARE(kCheck, kLt, <, a, b)
// Fails the case unless a <= b.
#define VORN_CHECK_LE(a, b) VORN_DETAIL_COMPARE(kCheck, kLe, <=, a, b)
// Fails the case unless a > b.
#define VORN_CHECK_GT(a, b) VORN_DETAIL_COMPARE(kCheck, kGt, >, a, b)
// Fails the case unless a >= b.
#define VORN_CHECK_GE(a, b) VORN_DETAIL_COMPARE(kCheck, kGe, >=, a, b)
// Fails the case unless a and b differ by at most tolerance (a NaN always fails).
#define VORN_CHECK_NEAR(a, b, tolerance) VORN_DETAIL_NEAR(kCheck, a, b, tolerance)
// Fails the case unless statement throws something.
#define VORN_CHECK_THROWS(statement) VORN_DETAIL_THROWS(kCheck, statement)
// Fails the case unless statement throws a Type, saying what it threw instead.
#define VORN_CHECK_THROWS_AS(statement, Type) VORN_DETAIL_THROWS_AS(kCheck, statement, Type)
// Fails the case if statement throws, saying what it threw.
#define VORN_CHECK_NOTHROW(statement) VORN_DETAIL_NOTHROW(kCheck, statement)
// Fails the case unless statement, run in a child process (forked on Linux), ends the child by a
// signal or a non-zero exit status and its standard error matches pattern, a regular expression
// (ECMAScript) searched for anywhere in it. Where no child can be forked (Windows), a host that
// offers it (vorn-console) runs the case again in a child process of its own up to this check,
// and the check's statement there; without one the check fails.
#define VORN_CHECK_DEATH(statement, pattern) \
  VORN_DETAIL_DEATH(kCheck, #statement " dies with " #pattern, statement, pattern)
#define VORN_EXPECT_DEATH(statement, pattern) \
  VORN_DETAIL_DEATH(kExpectation, #statement " dies with " #pattern, statement, pattern)
// Fails the case unless statement throws something whose message is text (UTF-8): what() of a
// standard exception, What() of a Vorn::Exception, the message of a TestFailure.
#define VORN_CHECK_THROWS_WITH(statement, text) VORN_DETAIL_THROWS_WITH(kCheck, statement, text)

// The same as expectations: a failure is recorded and the body goes on.
#define VORN_EXPECT(condition) VORN_DETAIL_CONDITION(kExpectation, condition)
#define VORN_EXPECT_EQ(a, b) VORN_DETAIL_COMPARE(kExpectation, kEq, ==, a, b)
#define VORN_EXPECT_NE(a, b) VORN_DETAIL_COMPARE(kExpectation, kNe, !=, a, b)
#define VORN_EXPECT_LT(a, b) VORN_DETAIL_COMPARE(kExpectation, kLt, <, a, b)
#define VORN_EXPECT_LE(a, b) VORN_DETAIL_COMPARE(kExpectation, kLe, <=, a, b)
#define VORN_EXPECT_GT(a, b) VORN_DETAIL_COMPARE(kExpectation, kGt, >, a, b)
#define VORN_EXPECT_GE(a, b) VORN_DETAIL_COMPARE(kExpectation, kGe, >=, a, b)
#define VORN_EXPECT_NEAR(a, b, tolerance) VORN_DETAIL_NEAR(kExpectation, a, b, tolerance)
#define VORN_EXPECT_THROWS(statement) VORN_DETAIL_THROWS(kExpectation, statement)
#define VORN_EXPECT_THROWS_AS(statement, Type) VORN_DETAIL_THROWS_AS(kExpectation, statement, Type)
#define VORN_EXPECT_NOTHROW(statement) VORN_DETAIL_NOTHROW(kExpectation, statement)
#define VORN_EXPECT_THROWS_WITH(statement, text) \
  VORN_DETAIL_THROWS_WITH(kExpectation, statement, text)
