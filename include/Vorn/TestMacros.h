// Test cases without boilerplate: VORN_TEST, VORN_TEST_F and VORN_TEST_TABLE.
//
//   VORN_TEST("Parser.Limits", Max) {
//     VORN_CHECK_EQ(ParseInt("2147483647").value, 2147483647);
//   }
//
// defines the case root.Parser.Limits.Max and registers it as the module is loaded. The body sees
// the running request's TestContext as `context` (context.TraceOut() is the request's output
// stream) and may use every check of Vorn/TestChecks.h; the suites on the path are made for it.
//
// The tree. The cases of a module hang in one tree of suites per top-level name: every suite on a
// dotted path is made once per module and holds all the module's cases below it. Each top-level
// suite is one registration with TestRegistry under its name, so the registry's rules hold: the
// top-level suites are installed in ascending order of name, and when two modules register the
// same top-level name, the first module loaded wins and the other's cases under that name are
// not installed. Do not give a hand-written TestRegistration the name of a top-level suite of
// VORN_TEST cases in the same module, for the same reason.
//
// The order. Inside a suite, cases and suites come in the order of definition: a suite stands
// where its first case is defined. Cases from several files of one module are ordered by file
// name first (the text of __FILE__, byte by byte), then by line, and the rows of a table in their
// order in it; the result does not depend on the order in which the files are linked or their
// static objects are initialised.
//
// Paths. A path is zero-terminated text of static storage: a literal, or a pointer to text that
// outlives the module. Its segments are suite names, UTF-8 text: a suite is named as the path
// spells it ("Über.Straße" makes the suites Über and Straße), so the path as typed at the console
// selects it; as ever, only A to Z match in either case (a byte that is not UTF-8 becomes U+FFFD).
// A path with an empty segment (empty, or with a leading, trailing or doubled dot) is refused:
// when the path is a literal, by the compiler; otherwise when the tests are installed, where the
// first factory of the module that is called throws std::invalid_argument naming the case, its
// file and line (vorn-console reports it and exits with status 2). A table row whose name is
// empty or holds a dot is refused the same way.
//
// Fresh state. A case's body runs anew for every execution: VORN_TEST's body is a function, and
// VORN_TEST_F makes a new fixture object for every execution. Running a case twice in one session
// gives the same result as running it once.
//
//   struct Parser {                         // the fixture: set-up and tear-down
//     Parser() { Open(); }
//     ~Parser() { Close(); }                // also when the body fails or throws
//     Buffer buffer;
//   };
//   VORN_TEST_F(Parser, "Parser.Buffer", Empty) { VORN_CHECK_EQ(buffer.Size(), 0u); }
//
// Tables. VORN_TEST_TABLE(path, table, row) makes one case per row of table, named by the row's
// member `name` (UTF-8 text that converts to std::string_view, without dots), under the suite
// path; the body gets its row as `const Row& row`. The table is a named array or container of
// static storage that holds its rows when the macro's registration runs (a constant table, or
// one defined above the macro in the same file), and keeps them where they are:
//
//   struct DigitsRow { const char* name; const char* text; int value; };
//   const DigitsRow kDigits[] = {{"zero", "0", 0}, {"max", "2147483647", 2147483647}};
//   VORN_TEST_TABLE("Parser.Digits", kDigits, row) {   // root.Parser.Digits.zero, ...max
//     VORN_CHECK_EQ(ParseInt(row.text).value, row.value);
//   }
//
// Tags. Each macro takes the case's tags as an optional last argument, a string literal with each
// tag in brackets: VORN_TEST("Db", Query, "[slow][db]") { ... }; a table's tags go to every row.
// The cases answer them through Vorn::TestTags (Vorn/TestTags.h), as a hand-written case may.
//
// Typed cases. VORN_TEST_TYPES("Parser.Numbers", Zero, int, long, std::string) { ... } makes one
// case per type, named by the type as written: root.Parser.Numbers.Zero<int> and so on; the body
// sees its type as TypeParam. Tags follow the types when these are in parentheses:
// VORN_TEST_TYPES("Parser.Numbers", Zero, (int, long), "[slow]").
//
// Subcases. VORN_SUBCASE("name") { ... } blocks inside a body: the body runs once per leaf
// subcase, every run entering one path of nested subcases, so that the code around the blocks is
// the set-up and tear-down of each leaf. The case is one case to test.run and its summary, failed
// when a leaf fails; the run's events (and so the JUnit report) have each leaf as a case of its
// own, named "Name/outer/inner", its OnCaseStart naming the case and its OnCaseEnd the leaf.
//
// Exceptions. A standard exception (std::exception or a type derived from it) that leaves a
// case's body, its fixture's constructor or destructor, or a table's body fails that case like a
// check, with the message 'unexpected exception TYPE: "WHAT"; file: F; line: L; function: NAME',
// F and L being where the case is defined, and the run goes on. Anything else that leaves it (a
// TestError, a Vorn::Exception, any other type) fails the case and stops the run, as it does for
// every hand-written TestCaseBase.
//
// All three macros are written at namespace scope. The body of the case Max is a function named
// Max_Test, so a case may be named after the function it tests; the failure messages of the checks
// written in a body, VORN_CHECK's too, name the running case (root.Parser.Limits.Max).
#pragma once

#include <string_view>

#include "Vorn/Export.h"
#include "Vorn/Test.h"
#include "Vorn/TestChecks.h"
#include "Vorn/TestRegistry.h"

namespace Vorn {

class TestContext;

namespace detail {

// The body of a case: the running request's context and, for a table's case, its row.
using CaseBody = void (*)(TestContext& context, const void* row);

// One test case as a macro describes it, or a table of them; lives in the test module as long as
// the module is loaded.
struct CaseEntry {
  const char* path;  // the dotted path of the case's suite, such as "Parser.Limits"
  const char* name;  // the case's own name, UTF-8; empty for a table
  const char* file;  // where the case is defined
  CaseBody body;
  TestFactory factory;  // builds the top-level suite on path; see TopLevelFactory
  int line;
  unsigned char marks;  // CaseMark bits
  const char* tags;     // the case's tags, such as "[slow][db]"; null for none
};

// What a macro marks a case with.
enum CaseMark : unsigned char {
  kCaseDisabled = 1,  // installed, but selected only when the driver includes disabled cases
};

// The cases of one test module and the suites they hang in. The one table of a module,
// moduleCases, is constant-initialised and destroyed when the module is unloaded; it keeps the
// address of every entry added to it, so the entries must outlive it or be its own (a table's
// rows). Used by one thread at a time.
class VORNUNITTESTING_API CaseTable {
 public:
  constexpr CaseTable() noexcept = default;
  CaseTable(const CaseTable&) = delete;
  CaseTable& operator=(const CaseTable&) = delete;
  ~CaseTable();

  // Adds the case entry. The first case of a top-level suite registers entry.factory under the
  // suite's name with TestRegistry.
  void Add(const CaseEntry& entry);

  // Adds a case of the table described by entry: its row, named name.
  void AddRow(const CaseEntry& entry, std::string_view name, const void* row);

  // Adds a case for each type of the list spelled as written ("int, std::string"), named by
  // entry's name and the type's spelling, "Name<int>"; the case of the n-th type gets the n-th
  // of count rows of size bytes each, from rows on.
  void AddTypes(const CaseEntry& entry, const char* spelledTypes, const void* rows,
                std::size_t size, std::size_t count);

  // Returns a new top-level suite holding, in order, every case of the module whose entry names
  // factory. Throws std::invalid_argument when a case of the module is refused.
  Test* Build(TestFactory factory);

 private:
  struct Impl;
  Impl* impl_ = nullptr;
};

// Each shared object keeps its own table (as each Windows DLL keeps its own copy of what it does
// not export): it must not be merged with another module's on an ELF system.
#if defined(__ELF__)
#define VORN_DETAIL_MODULE_LOCAL __attribute__((visibility("hidden")))
#else
#define VORN_DETAIL_MODULE_LOCAL
#endif

// The calling module's table of cases.
VORN_DETAIL_MODULE_LOCAL inline CaseTable moduleCases;

// The factory of a top-level suite. Key is worked out by the compiler from the spelling of the
// path (TopLevelKey), so that all the cases of one top-level suite share one factory, made once
// per module, whatever their number. Should two different top-level suites of a module ever get
// one key, the table refuses the second.
template <unsigned long long Key>
VORN_DETAIL_MODULE_LOCAL Test* TopLevelFactory() {
  return moduleCases.Build(&TopLevelFactory<Key>);
}

// Registers a case, or the cases of a table's rows, in the module's table.
struct CaseRegistration {
  explicit CaseRegistration(const CaseEntry& entry) { moduleCases.Add(entry); }

  // Adds a case for each row of table, named by the row's member name.
  template <typename Table>
  CaseRegistration(const CaseEntry& entry, const Table& table) {
    for (const auto& row : table) moduleCases.AddRow(entry, std::string_view(row.name), &row);
  }

  // Adds a case for each of the types spelled, running bodies[n] for the n-th.
  template <typename Body, std::size_t Count>
  CaseRegistration(const CaseEntry& entry, const char* spelledTypes, const Body (&bodies)[Count]) {
    moduleCases.AddTypes(entry, spelledTypes, bodies, sizeof(Body), Count);
  }
};

// The body of a typed case, for one type.
using TypedBody = void (*)(TestContext& context);

// The bodies of a typed case, Typed::Run for each of the types.
template <typename Typed, typename... Types>
struct TypedBodies {
  static constexpr TypedBody kBodies[] = {&Typed::template Run<Types>...};
};

// Runs the typed body a row points to.
inline void RunTyped(TestContext& context, const void* row) {
  (*static_cast<const TypedBody*>(row))(context);
}

// Skips the string literals at the start of a spelling and the space after them.
constexpr const char* SkipLiteral(const char* p) {
  for (++p; *p != '"' && *p != '\0'; ++p) {
    if (*p == '\\' && p[1] != '\0') ++p;
  }
  if (*p == '"') ++p;
  while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
  return p;
}

// Tells whether the spelling of a path argument is a valid path, as far as the compiler can
// see: string literals without an empty segment. Any other spelling passes here and is checked
// when the tests are installed.
constexpr bool SpelledPathIsValid(const char* spelling) {
  if (*spelling != '"') return true;
  bool segmentEmpty = true;
  const char* p = spelling;
  while (*p == '"') {
    const char* end = SkipLiteral(p);
    for (++p; p < end && *p != '"'; ++p) {
      if (*p == '\\') {
        ++p;
        segmentEmpty = false;
      } else if (*p == '.') {
        if (segmentEmpty) return false;
        segmentEmpty = true;
      } else {
        segmentEmpty = false;
      }
    }
    p = end;
  }
  return *p != '\0' || !segmentEmpty;
}

// Returns the key of the top-level suite of a path from its spelling: a hash of the literal's
// text up to the first dot. A path the compiler cannot read gets a key of its own place instead,
// a hash of the spelling, the file and the line.
constexpr unsigned long long TopLevelKey(const char* spelling, const char* file, int line) {
  unsigned long long hash = 14695981039346656037ull;
  const auto mix = [&hash](char c) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  };
  if (*spelling != '"') {
    for (const char* p = spelling; *p != '\0'; ++p) mix(*p);
    mix('\0');
    for (const char* p = file; *p != '\0'; ++p) mix(*p);
    for (unsigned n = static_cast<unsigned>(line); n != 0; n /= 10)
      mix(static_cast<char>('0' + n % 10));
    return hash;
  }
  for (const char* p = spelling; *p == '"';) {
    const char* end = SkipLiteral(p);
    for (++p; p < end && *p != '"'; ++p) {
      if (*p == '.') return hash;
      mix(*p);
    }
    p = end;
  }
  return hash;
}

// Drives the loop of one VORN_SUBCASE block, whose state starts at 0: the first call tells
// whether this run of the body enters the subcase name written at file:line, the second one,
// at the end of the block, leaves it and answers false. A block that an exception, a break or a
// return leaves counts as left when the run of the body ends. Outside a macro case's body every
// block is entered.
VORNUNITTESTING_API bool NextSubcase(int& state, const char* name, const char* file, int line);

// Ends the running case as skipped, for the reason given.
[[noreturn]] VORNUNITTESTING_API void SkipCase(const char* reason);

template <typename Table>
using RowOf = Plain<decltype(*std::begin(std::declval<Table&>()))>;

}  // namespace detail
}  // namespace Vorn

#define VORN_DETAIL_CAT2(a, b) a##b
#define VORN_DETAIL_CAT(a, b) VORN_DETAIL_CAT2(a, b)
#define VORN_DETAIL_ID() VORN_DETAIL_CAT(vorn_detail_case_, __COUNTER__)

#define VORN_DETAIL_CHECK_PATH(path)                                                            \
  static_assert(::Vorn::detail::SpelledPathIsValid(#path), "the path " #path                    \
                                                           " has an empty segment: a leading, " \
                                                           "trailing or doubled dot")

// Declares the case's CaseEntry, vorn_detail_entry; alignas(8), its natural alignment, keeps the
// compiler from padding each of a module's entries to 64 bytes.
#define VORN_DETAIL_ENTRY(path, name, body, marks, tags)                                          \
  alignas(8) const ::Vorn::detail::CaseEntry vorn_detail_entry {                                  \
    path, name, __FILE__, body,                                                                   \
        &::Vorn::detail::TopLevelFactory<::Vorn::detail::TopLevelKey(#path, __FILE__, __LINE__)>, \
        __LINE__, marks, tags                                                                     \
  }

// Declares vorn_detail_site for the bodies after it: they are in the body of the case
// vorn_detail_entry (see Vorn::detail::OutsideCaseBody).
#define VORN_DETAIL_SITE                                     \
  struct vorn_detail_site {                                  \
    static constexpr bool kInCaseBody = true;                \
    static constexpr const void* kCase = &vorn_detail_entry; \
  }

#define VORN_DETAIL_TEST(id, marks, path, Name, tags)                                 \
  VORN_DETAIL_CHECK_PATH(path);                                                       \
  namespace {                                                                         \
  namespace id {                                                                      \
  void VORN_DETAIL_CAT(Name, _Test)(::Vorn::TestContext & context, const void*);      \
  VORN_DETAIL_ENTRY(path, #Name, &VORN_DETAIL_CAT(Name, _Test), marks, tags);         \
  VORN_DETAIL_SITE;                                                                   \
  const ::Vorn::detail::CaseRegistration vorn_detail_registration(vorn_detail_entry); \
  }                                                                                   \
  }                                                                                   \
  void id::VORN_DETAIL_CAT(Name, _Test)([[maybe_unused]] ::Vorn::TestContext & context, const void*)

#define VORN_DETAIL_TEST_F(id, marks, Fixture, path, Name, tags)                      \
  VORN_DETAIL_CHECK_PATH(path);                                                       \
  namespace {                                                                         \
  namespace id {                                                                      \
  struct vorn_detail_fixture : Fixture {                                              \
    void VORN_DETAIL_CAT(Name, _Test)(::Vorn::TestContext & context);                 \
  };                                                                                  \
  void vorn_detail_run(::Vorn::TestContext& context, const void*) {                   \
    vorn_detail_fixture fixture;                                                      \
    fixture.VORN_DETAIL_CAT(Name, _Test)(context);                                    \
  }                                                                                   \
  VORN_DETAIL_ENTRY(path, #Name, &vorn_detail_run, marks, tags);                      \
  VORN_DETAIL_SITE;                                                                   \
  const ::Vorn::detail::CaseRegistration vorn_detail_registration(vorn_detail_entry); \
  }                                                                                   \
  }                                                                                   \
  void id::vorn_detail_fixture::VORN_DETAIL_CAT(                                      \
      Name, _Test)([[maybe_unused]] ::Vorn::TestContext & context)

#define VORN_DETAIL_TEST_TABLE(id, marks, path, table, row, tags)                            \
  VORN_DETAIL_CHECK_PATH(path);                                                              \
  namespace {                                                                                \
  namespace id {                                                                             \
  using vorn_detail_row = ::Vorn::detail::RowOf<decltype(table)>;                            \
  void vorn_row_test(::Vorn::TestContext& context, const vorn_detail_row& row);              \
  void vorn_detail_run(::Vorn::TestContext& context, const void* row) {                      \
    vorn_row_test(context, *static_cast<const vorn_detail_row*>(row));                       \
  }                                                                                          \
  VORN_DETAIL_ENTRY(path, "", &vorn_detail_run, marks, tags);                                \
  VORN_DETAIL_SITE;                                                                          \
  const ::Vorn::detail::CaseRegistration vorn_detail_registration(vorn_detail_entry, table); \
  }                                                                                          \
  }                                                                                          \
  void id::vorn_row_test([[maybe_unused]] ::Vorn::TestContext& context,                      \
                         [[maybe_unused]] const vorn_detail_row& row)

#define VORN_DETAIL_TEST_TYPES(id, marks, path, Name, tags, ...)                                   \
  VORN_DETAIL_CHECK_PATH(path);                                                                    \
  namespace {                                                                                      \
  namespace id {                                                                                   \
  struct vorn_detail_typed {                                                                       \
    template <typename TypeParam>                                                                  \
    static void Run(::Vorn::TestContext& context);                                                 \
  };                                                                                               \
  using vorn_detail_bodies = ::Vorn::detail::TypedBodies<vorn_detail_typed, __VA_ARGS__>;          \
  VORN_DETAIL_ENTRY(path, #Name, &::Vorn::detail::RunTyped, marks, tags);                          \
  VORN_DETAIL_SITE;                                                                                \
  const ::Vorn::detail::CaseRegistration vorn_detail_registration(vorn_detail_entry, #__VA_ARGS__, \
                                                                  vorn_detail_bodies::kBodies);    \
  }                                                                                                \
  }                                                                                                \
  template <typename TypeParam>                                                                    \
  void id::vorn_detail_typed::Run([[maybe_unused]] ::Vorn::TestContext& context)

// The two forms of a typed case's types: listed flat after Name, or in parentheses, which tags
// may follow. VORN_DETAIL_IS_PAREN(x) is 1 when x begins with a parenthesis, 0 otherwise.
#define VORN_DETAIL_FIRST(first, ...) first
#define VORN_DETAIL_SECOND(first, second, ...) second
#define VORN_DETAIL_SECOND_OF(...) VORN_DETAIL_SECOND(__VA_ARGS__)
#define VORN_DETAIL_PAREN_PROBE(...) ~, 1
#define VORN_DETAIL_IS_PAREN(x) VORN_DETAIL_SECOND_OF(VORN_DETAIL_PAREN_PROBE x, 0, ~)
#define VORN_DETAIL_UNPAREN(...) __VA_ARGS__
#define VORN_DETAIL_TEST_TYPES_OF(...) VORN_DETAIL_TEST_TYPES(__VA_ARGS__)
#define VORN_DETAIL_TYPES_LISTED(id, marks, path, Name, types, tags, ...) \
  VORN_DETAIL_TEST_TYPES_OF(id, marks, path, Name, tags, VORN_DETAIL_UNPAREN types)
#define VORN_DETAIL_TYPES_FORM_0(marks, path, Name, ...) \
  VORN_DETAIL_TEST_TYPES(VORN_DETAIL_ID(), marks, path, Name, nullptr, __VA_ARGS__)
#define VORN_DETAIL_TYPES_FORM_1(marks, path, Name, ...) \
  VORN_DETAIL_TYPES_LISTED(VORN_DETAIL_ID(), marks, path, Name, __VA_ARGS__, nullptr, ~)
#define VORN_DETAIL_ANY_TEST_TYPES(marks, path, Name, ...)                 \
  VORN_DETAIL_CAT(VORN_DETAIL_TYPES_FORM_,                                 \
                  VORN_DETAIL_IS_PAREN(VORN_DETAIL_FIRST(__VA_ARGS__, ~))) \
  (marks, path, Name, __VA_ARGS__)

// Defines one test case for each of the types listed after Name in the suite path, named
// "Name<int>", "Name<std::string>" by each type as spelled; the body sees its type as TypeParam.
// With the types in parentheses, tags may follow them:
// VORN_TEST_TYPES(path, Name, (int, long), "[slow]") gives every type's case the tags.
#define VORN_TEST_TYPES(path, Name, ...) VORN_DETAIL_ANY_TEST_TYPES(0, path, Name, __VA_ARGS__)

// Every macro below takes the case's tags, a string literal such as "[slow][db]", as an optional
// last argument; these pick the form by the number of arguments.
#define VORN_DETAIL_PICK3(a, b, c, form, ...) form
#define VORN_DETAIL_PICK4(a, b, c, d, form, ...) form
#define VORN_DETAIL_TEST_2(marks, path, Name) \
  VORN_DETAIL_TEST(VORN_DETAIL_ID(), marks, path, Name, nullptr)
#define VORN_DETAIL_TEST_3(marks, path, Name, tags) \
  VORN_DETAIL_TEST(VORN_DETAIL_ID(), marks, path, Name, tags)
#define VORN_DETAIL_TEST_F_3(marks, Fixture, path, Name) \
  VORN_DETAIL_TEST_F(VORN_DETAIL_ID(), marks, Fixture, path, Name, nullptr)
#define VORN_DETAIL_TEST_F_4(marks, Fixture, path, Name, tags) \
  VORN_DETAIL_TEST_F(VORN_DETAIL_ID(), marks, Fixture, path, Name, tags)
#define VORN_DETAIL_TEST_TABLE_3(marks, path, table, row) \
  VORN_DETAIL_TEST_TABLE(VORN_DETAIL_ID(), marks, path, table, row, nullptr)
#define VORN_DETAIL_TEST_TABLE_4(marks, path, table, row, tags) \
  VORN_DETAIL_TEST_TABLE(VORN_DETAIL_ID(), marks, path, table, row, tags)
#define VORN_DETAIL_ANY_TEST(marks, ...) \
  VORN_DETAIL_PICK3(__VA_ARGS__, VORN_DETAIL_TEST_3, VORN_DETAIL_TEST_2, unused)(marks, __VA_ARGS__)
#define VORN_DETAIL_ANY_TEST_F(marks, ...)                                           \
  VORN_DETAIL_PICK4(__VA_ARGS__, VORN_DETAIL_TEST_F_4, VORN_DETAIL_TEST_F_3, unused) \
  (marks, __VA_ARGS__)
#define VORN_DETAIL_ANY_TEST_TABLE(marks, ...)                                               \
  VORN_DETAIL_PICK4(__VA_ARGS__, VORN_DETAIL_TEST_TABLE_4, VORN_DETAIL_TEST_TABLE_3, unused) \
  (marks, __VA_ARGS__)

// Defines the test case Name in the suite path ("Parser.Limits") and registers it; the body
// follows in braces and sees the request's context as `context`. VORN_TEST(path, Name, tags)
// gives the case the tags, such as "[slow][db]".
#define VORN_TEST(...) VORN_DETAIL_ANY_TEST(0, __VA_ARGS__)

// Defines the test case Name in the suite path, whose body runs as a member of a class derived
// from Fixture: a new Fixture for each execution, its constructor the set-up, its destructor the
// tear-down, and its members reached directly. VORN_TEST_F(Fixture, path, Name, tags) gives the
// case the tags.
#define VORN_TEST_F(...) VORN_DETAIL_ANY_TEST_F(0, __VA_ARGS__)

// Defines one test case per row of table in the suite path, each named by its row's name; the
// body sees its row as `const Row& row`, under the name given as row.
// VORN_TEST_TABLE(path, table, row, tags) gives every row's case the tags.
#define VORN_TEST_TABLE(...) VORN_DETAIL_ANY_TEST_TABLE(0, __VA_ARGS__)

// The same cases, disabled: installed, but neither listed nor run unless the driver includes
// disabled cases (TestDriver::SetIncludeDisabled; vorn-console --include-disabled). They take
// tags as the others do.
#define VORN_DISABLED_TEST(...) VORN_DETAIL_ANY_TEST(::Vorn::detail::kCaseDisabled, __VA_ARGS__)
#define VORN_DISABLED_TEST_F(...) VORN_DETAIL_ANY_TEST_F(::Vorn::detail::kCaseDisabled, __VA_ARGS__)
#define VORN_DISABLED_TEST_TABLE(...) \
  VORN_DETAIL_ANY_TEST_TABLE(::Vorn::detail::kCaseDisabled, __VA_ARGS__)
#define VORN_DISABLED_TEST_TYPES(path, Name, ...) \
  VORN_DETAIL_ANY_TEST_TYPES(::Vorn::detail::kCaseDisabled, path, Name, __VA_ARGS__)

// A block of a case's body that some runs of the body enter: the body runs once for each leaf
// subcase (one with no subcase inside it that runs), every run entering one path of nested
// subcases, so that the code around the blocks is the set-up and tear-down of each leaf. name is
// text of static storage, UTF-8. Each leaf is a case of its own in the run's events and the
// JUnit report, named "Name/outer/inner"; failures inside a subcase name its path.
#define VORN_SUBCASE(name) \
  VORN_DETAIL_SUBCASE(VORN_DETAIL_CAT(vorn_detail_subcase_, __LINE__), name)
#define VORN_DETAIL_SUBCASE(state, name) \
  for (int state = 0; ::Vorn::detail::NextSubcase(state, name, __FILE__, __LINE__);)

// Ends the running case as skipped, with reason (UTF-8 text): it is neither passed nor failed.
// Expectations that failed before it still fail the case.
#define VORN_SKIP(reason) ::Vorn::detail::SkipCase(reason)
