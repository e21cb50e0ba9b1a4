// The driver: its lifecycle, the banner and the listing request's whole output.
#include <gtest/gtest.h>

#include <cstdint>
#include <streambuf>
#include <string>

#include <Vorn/TestDriver.h>
#include <Vorn/TestSuite.h>
#include <tessil/Config.h>
#include <tessil/UTF16Stream.h>

#include "Cases.h"
#include "ContextChecks.h"
#include "InternalAccess.h"
#include "ListingSupport.h"
#include "OutputText.h"
#include "PrintBanner.h"
#include "TestRequest.h"

namespace {

using Vorn::TestCaseBase;
using Vorn::TestContext;
using Vorn::TestDriver;
using Vorn::TestSuite;
using Access = Vorn::detail::InternalAccess;
using vorn_test::ExpectIdle;
using vorn_test::PassingCase;
using vorn_test::Utf16;
using vorn_test::Utf8;

// Checks how Instance and Terminate create and destroy the process-wide driver, how the banner is
// written and what a listing request puts on its stream. The fixtures drop the driver around each
// of their tests; ListTest then fills a new one with a fixed tree, and its List helper gives the
// context a stream, runs the request and returns the text. Outputs are compared whole, so banner,
// case lines and closing empty line are checked together. Two stream buffers replace the usual
// destination: one logs how units arrive, the other throws once a set number has been taken.
std::string Dashes(std::size_t count) { return std::string(count, '-'); }

// Counts the suites and cases of a walk.
struct Counter : Vorn::TestVisitor {
  bool VisitEnter(TestSuite&) override {
    // The suite the walk starts from is counted too, so an empty root gives one suite and no
    // cases.
    ++suites;
    return true;
  }
  bool Visit(TestCaseBase&) override {
    ++cases;
    return true;
  }
  int suites = 0;
  int cases = 0;
};

// The driver is process-wide: every test starts and ends without one.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override { TestDriver::Terminate(); }
  void TearDown() override { TestDriver::Terminate(); }
};

TEST_F(DriverTest, InstanceBuildsOneDriverWithAnEmptyRootAndAnIdleContext) {
  const std::uint64_t serial = Vorn::CurrentDriverSerial();
  TestDriver* driver = TestDriver::Instance();
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(TestDriver::Instance(), driver);
  // The serial was read before the first Instance, so a rise of one covers both calls: the second
  // found the driver and built nothing.
  EXPECT_EQ(Vorn::CurrentDriverSerial(), serial + 1);
  EXPECT_EQ(Utf8(Access::Root(*driver).Name()), "root");
  Counter counter;
  EXPECT_TRUE(Access::Root(*driver).Accept(counter));
  EXPECT_EQ(counter.suites, 1);
  EXPECT_EQ(counter.cases, 0);
  ExpectIdle(driver->Context());
}

TEST_F(DriverTest, TerminateWithoutADriverIsHarmless) {
  const std::uint64_t serial = Vorn::CurrentDriverSerial();
  TestDriver::Terminate();
  TestDriver::Terminate();
  // Terminating leaves the serial alone; it moves when a driver is created, as the last check of
  // this test shows again.
  EXPECT_EQ(Vorn::CurrentDriverSerial(), serial);
  ASSERT_NE(TestDriver::Instance(), nullptr);
  TestDriver::Terminate();
  TestDriver::Terminate();
  EXPECT_EQ(Vorn::CurrentDriverSerial(), serial + 1);
}

// Kept outside the cases because it is read after Terminate has destroyed them.
int destroyedCases = 0;

struct CountedCase : PassingCase {
  CountedCase() : PassingCase(u"Counted") {}
  ~CountedCase() override { ++destroyedCases; }
};

TEST_F(DriverTest, TerminateDestroysTheTreeAndTheNextInstanceStartsAfresh) {
  TestDriver* driver = TestDriver::Instance();
  // The tree takes over the raw pointers. One counted case sits inside the suite and one directly
  // under the root, so the count of two below shows that destruction reaches both depths.
  auto* suite = new TestSuite("Suite");
  suite->AddTest(new CountedCase);
  Access::AddTest(*driver, suite);
  Access::AddTest(*driver, new CountedCase);
  TestContext& context = driver->Context();
  // Selection, flags and both result lists are all changed here, so that ExpectIdle at the end can
  // tell a fresh context from one carried over.
  Access::Select(context, u"Suite");
  Access::SetTerminated(context);
  Access::SetVerbose(context, true);
  Access::RecordPass(context, u"root.Suite.Counted");
  Access::RecordFailure(context, u"root.Counted");
  const std::uint64_t serial = Vorn::CurrentDriverSerial();
  // Zeroed just before Terminate, so that cases destroyed by earlier tests are not counted.
  destroyedCases = 0;

  TestDriver::Terminate();
  EXPECT_EQ(destroyedCases, 2);

  TestDriver* next = TestDriver::Instance();
  // The serial proves that this is a new driver; comparing pointers would not, since the allocator
  // may hand out the old address again.
  EXPECT_EQ(Vorn::CurrentDriverSerial(), serial + 1);
  Counter counter;
  Access::Root(*next).Accept(counter);
  EXPECT_EQ(counter.suites, 1);
  EXPECT_EQ(counter.cases, 0);
  EXPECT_EQ(Utf8(Access::Root(*next).Name()), "root");
  ExpectIdle(next->Context());
}

TEST_F(DriverTest, AddTestAppendsToTheRootSuite) {
  TestDriver* driver = TestDriver::Instance();
  Access::AddTest(*driver, new PassingCase(u"One"));
  // A null test is accepted and adds nothing: the walk still counts the two real cases around it.
  Access::AddTest(*driver, nullptr);
  Access::AddTest(*driver, new PassingCase(u"Two"));
  Counter counter;
  Access::Root(*driver).Accept(counter);
  EXPECT_EQ(counter.cases, 2);
}

// The underline is as long as the heading, colon included. "Installed tests:" has 16 units; a path
// adds a space, two parentheses and its own length, so "A" gives 16 + 3 + 1 = 20. The last row's
// path has one unit for the accented letter and two for the emoji, giving 22, although it is six
// bytes long in UTF-8.
TEST(PrintBannerTest, WritesTheHeadingAndOneDashPerCodeUnitOfIt) {
  const struct {
    const char* path;
    std::string text;
  } rows[] = {
      {"", "Installed tests:\n" + Dashes(16) + "\n"},
      {"A", "Installed tests (A):\n" + Dashes(20) + "\n"},
      {"A.B", "Installed tests (A.B):\n" + Dashes(22) + "\n"},
      {"Root.A ", "Installed tests (Root.A ):\n" + Dashes(26) + "\n"},
      // Outside the basic plane a character takes two code units, and so two dashes.
      {"\xF0\x9F\x98\x80", "Installed tests (\xF0\x9F\x98\x80):\n" + Dashes(21) + "\n"},
      {"\xC3\xA9\xF0\x9F\x98\x80",
       "Installed tests (\xC3\xA9\xF0\x9F\x98\x80):\n" + Dashes(22) + "\n"},
  };
  for (const auto& row : rows) {
    tessil::oUTF16StringStream out;
    Vorn::PrintBanner(u"Installed tests", Utf16(row.path), out);
    EXPECT_EQ(Utf8(out.str()), row.text) << "path '" << row.path << "'";
  }
}

// Writes down how the stream reaches it: a block write as [text], a single put as the unit
// itself, a flush as |.
class RecordingBuffer : public std::basic_streambuf<char16_t> {
 public:
  std::string events;

 protected:
  // No put area is set up, so single puts arrive here. Returning something other than end-of-file
  // tells the stream that the unit was taken.
  int_type overflow(int_type unit) override {
    if (!traits_type::eq_int_type(unit, traits_type::eof())) {
      events += Utf8(UTF16String(1, traits_type::to_char_type(unit)));
    }
    return traits_type::not_eof(unit);
  }
  std::streamsize xsputn(const char16_t* units, std::streamsize count) override {
    events += "[" + Utf8(UTF16String(units, static_cast<std::size_t>(count))) + "]";
    // Reporting fewer units than were offered would make the stream set badbit and stop the
    // output.
    return count;
  }
  int sync() override {
    events += "|";
    return 0;
  }
};

TEST(PrintBannerTest, InsertsTheHeadingAndPutsTheDashesOneByOne) {
  RecordingBuffer buffer;
  tessil::UTF16OutputStream out(&buffer);
  out.imbue(tessil::UTF16Locale());
  Vorn::PrintBanner(u"Running tests", u"P", out);
  // The heading comes as one block and its newline as a single put followed by a flush. The
  // dashes, 18 for "Running tests (P):", are then put singly, with one flush before the closing
  // newline and one after it.
  EXPECT_EQ(buffer.events, "[Running tests (P):]\n|" + Dashes(18) + "|\n|");
}

// The tree every listing below walks:
//   root: Smoke, Parser (Numbers (Overflow, Underflow), Strings), A (X), AB (Y), "" (A (Case)),
//         X.Y (Z), x (root (y)), Unicode (Smile U+1F600)
class ListTest : public DriverTest {
 protected:
  void SetUp() override {
    // Must run before Instance: it destroys the driver, and with it whatever had been added to the
    // tree.
    DriverTest::SetUp();
    driver_ = TestDriver::Instance();
    Access::AddTest(*driver_, new PassingCase(u"Smoke"));
    auto* parser = new TestSuite("Parser");
    auto* numbers = new TestSuite("Numbers");
    numbers->AddTest(new PassingCase(u"Overflow"));
    numbers->AddTest(new PassingCase(u"Underflow"));
    parser->AddTest(numbers);
    parser->AddTest(new PassingCase(u"Strings"));
    Access::AddTest(*driver_, parser);
    Access::AddTest(*driver_, Suite("A", u"X"));
    // AB stands beside A to show that a selection matches the beginning of a path as text, without
    // stopping at a component's end.
    Access::AddTest(*driver_, Suite("AB", u"Y"));
    // The unnamed suite gives its case the path root..A.Case, with two separators in a row.
    auto* unnamed = new TestSuite("");
    unnamed->AddTest(Suite("A", u"Case"));
    Access::AddTest(*driver_, unnamed);
    Access::AddTest(*driver_, Suite("X.Y", u"Z"));
    auto* x = new TestSuite("x");
    // An inner suite called root shows that the name has no special meaning below the top.
    x->AddTest(Suite("root", u"y"));
    Access::AddTest(*driver_, x);
    Access::AddTest(*driver_, Suite("Unicode", u"Smile\U0001F600"));
  }

  // The caller receives a suite that nothing owns yet and must add it to a tree.
  static TestSuite* Suite(const char* name, const char16_t* caseName) {
    auto* suite = new TestSuite(name);
    suite->AddTest(new PassingCase(caseName));
    return suite;
  }

  // Lists path onto a fresh stream and returns the whole output.
  std::string List(const std::string& path) {
    tessil::oUTF16StringStream out;
    // The stream has to be set before the request; without one, List ends in an input contract
    // error.
    driver_->Context().SetTraceOut(out);
    driver_->List(Utf16(path));
    return Utf8(out.str());
  }

  TestDriver* driver_ = nullptr;
};

// A path is matched from the root down, ignoring case, while the banner repeats it as typed. "A"
// stands for root.A and so takes A.X and AB.Y, but not A.Case, whose full path is root..A.Case.
// "." stands for root.. and takes just that case. A path that matches nothing still gives the
// banner and the empty line.
TEST_F(ListTest, WritesTheBannerTheSelectedCasesAndAnEmptyLine) {
  const struct {
    std::string path;
    std::string text;
  } rows[] = {
      {"", "Installed tests:\n" + Dashes(16) +
               "\n"
               "Smoke\n"
               "Parser.Numbers.Overflow\n"
               "Parser.Numbers.Underflow\n"
               "Parser.Strings\n"
               "A.X\n"
               "AB.Y\n"
               "A.Case\n"
               "X.Y.Z\n"
               "x.root.y\n"
               "Unicode.Smile\xF0\x9F\x98\x80\n"
               "\n"},
      {"Parser", "Installed tests (Parser):\n" + Dashes(25) +
                     "\n"
                     "Parser.Numbers.Overflow\n"
                     "Parser.Numbers.Underflow\n"
                     "Parser.Strings\n"
                     "\n"},
      {"pARSER.NUMBERS", "Installed tests (pARSER.NUMBERS):\n" + Dashes(33) +
                             "\n"
                             "Parser.Numbers.Overflow\n"
                             "Parser.Numbers.Underflow\n"
                             "\n"},
      {"root.A", "Installed tests (root.A):\n" + Dashes(25) + "\nA.X\nAB.Y\n\n"},
      {"A", "Installed tests (A):\n" + Dashes(20) + "\nA.X\nAB.Y\n\n"},
      // Only "root" at the very start is the root: this selects root.Root.A, which is not there.
      {"Root.A", "Installed tests (Root.A):\n" + Dashes(25) + "\n\n"},
      {"x.root.y", "Installed tests (x.root.y):\n" + Dashes(27) + "\nx.root.y\n\n"},
      {"root", "Installed tests (root):\n" + Dashes(23) +
                   "\nSmoke\nParser.Numbers.Overflow\nParser.Numbers.Underflow\nParser.Strings\n"
                   "A.X\nAB.Y\nA.Case\nX.Y.Z\nx.root.y\nUnicode.Smile\xF0\x9F\x98\x80\n\n"},
      {"Smoke", "Installed tests (Smoke):\n" + Dashes(24) + "\nSmoke\n\n"},
      {".", "Installed tests (.):\n" + Dashes(20) + "\nA.Case\n\n"},
      {"X.Y", "Installed tests (X.Y):\n" + Dashes(22) + "\nX.Y.Z\n\n"},
      {"Unicode.Smile\xF0\x9F\x98\x80", "Installed tests (Unicode.Smile\xF0\x9F\x98\x80):\n" +
                                            Dashes(34) + "\nUnicode.Smile\xF0\x9F\x98\x80\n\n"},
      {"Missing", "Installed tests (Missing):\n" + Dashes(26) + "\n\n"},
  };
  // The rows share one driver, so a selection left behind by one listing would also show up in the
  // next row's output.
  for (const auto& row : rows) {
    SCOPED_TRACE("path '" + row.path + "'");
    EXPECT_EQ(List(row.path), row.text);
    ExpectIdle(driver_->Context());
  }
}

// What an exception from the stream's buffer carries, to show that it arrives unchanged.
struct BufferFull {
  std::size_t limit;
};

// Takes the first limit units, then throws BufferFull at every further one.
class ThrowingBuffer : public std::basic_streambuf<char16_t> {
 public:
  explicit ThrowingBuffer(std::size_t limit) : limit_(limit) {}
  const UTF16String& Written() const { return written_; }

 protected:
  int_type overflow(int_type unit) override {
    // End-of-file carries no unit, so it takes no room and cannot set off the exception.
    if (traits_type::eq_int_type(unit, traits_type::eof())) return traits_type::not_eof(unit);
    Take(traits_type::to_char_type(unit));
    return unit;
  }
  std::streamsize xsputn(const char16_t* units, std::streamsize count) override {
    // Taking a block unit by unit cuts it exactly at the limit; refusing it whole would lose the
    // part that still fitted.
    for (std::streamsize i = 0; i < count; ++i) Take(units[i]);
    return count;
  }

 private:
  void Take(char16_t unit) {
    // Tested before appending, so the text never grows past the limit, and a limit of 0 throws at
    // the first unit.
    if (written_.size() == limit_) throw BufferFull{limit_};
    written_ += unit;
  }

  std::size_t limit_;
  UTF16String written_;
};

TEST_F(ListTest, AStreamFailingMidwayLeavesWhatWasWrittenAndAnIdleContext) {
  const std::string whole = List("Parser");
  const UTF16String wide = Utf16(whole);
  // The limit stops one short of the full length, because a buffer with room for the whole text
  // would not throw.
  for (std::size_t limit = 0; limit < wide.size(); ++limit) {
    SCOPED_TRACE("failing after " + std::to_string(limit) + " units");
    ThrowingBuffer buffer(limit);
    tessil::UTF16OutputStream out(&buffer);
    out.imbue(tessil::UTF16Locale());
    // Standard output functions catch what a buffer throws and set badbit. They rethrow the
    // original exception only when badbit is in this mask; without it BufferFull would not reach
    // the test.
    out.exceptions(std::ios_base::badbit);
    driver_->Context().SetTraceOut(out);
    try {
      driver_->List(u"Parser");
      ADD_FAILURE() << "List returned";
    } catch (const BufferFull& error) {
      EXPECT_EQ(error.limit, limit);
    }
    // What arrived is the exact beginning of the full listing: a limit of 3 leaves "Ins".
    EXPECT_EQ(Utf8(buffer.Written()), Utf8(wide.substr(0, limit)));
    ExpectIdle(driver_->Context());
    // The failed request left nothing selected behind for the next one.
    EXPECT_EQ(List("Smoke"), "Installed tests (Smoke):\n" + Dashes(24) + "\nSmoke\n\n");
  }
}

TEST_F(ListTest, ListingBeforeAnyStreamIsAnInputContractViolation) {
  listing_test::ContractRecorder recorder;
  try {
    // The fixture has built the driver but set no stream, which is done only in the List helper.
    driver_->List(u"Parser");
    FAIL() << "List returned without a stream";
  } catch (const tessil::config::Error& error) {
    listing_test::ExpectInputContractError(error);
  }
  EXPECT_EQ(listing_test::ContractRecorder::Reports().size(), 1u);
  ExpectIdle(driver_->Context());
  // The same driver serves the next request normally once it has a stream.
  EXPECT_EQ(List("Smoke"), "Installed tests (Smoke):\n" + Dashes(24) + "\nSmoke\n\n");
}

}  // namespace
