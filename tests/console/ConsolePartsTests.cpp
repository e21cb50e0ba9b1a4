// The console's parts on their own: XML escaping, the progress line, the tee, the status order,
// the capture of a case's output.
#include <algorithm>
#include <chrono>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <tessil/UTF16Stream.h>

#include "CaseList.h"
#include "OutputCapture.h"
#include "OutputTee.h"
#include "Progress.h"
#include "ReportModel.h"
#include "RunResults.h"
#include "XmlWriter.h"

namespace {

// The text as the XML writer escapes it, as content or as an attribute's value, through a buffer
// small enough that long texts fill it many times.
std::string Escaped(const std::u16string& text, bool attribute) {
  // The sink appends to this string, which therefore has to outlive the writer.
  std::string out;
  vorn_console::StringXmlSink sink(out);
  char buffer[vorn_console::XmlWriter::kMinimumCapacity];
  vorn_console::XmlWriter writer(sink, buffer, sizeof buffer);
  if (attribute) {
    writer.Attribute("a", text.data(), text.size());
  } else {
    writer.Text(text.data(), text.size());
  }
  // Text still waiting in the buffer reaches the string only here; without this call the end of
  // the result would be missing.
  writer.Flush();
  // An attribute is written with a space, its name, an equals sign and quotes. For the value x
  // that is six characters: substr skips the first four and leaves out the closing quote, 6 - 5 =
  // 1 character.
  return attribute ? out.substr(4, out.size() - 5) : out;
}

// One text in UTF-16 with the UTF-8 expected from it as element content and as an attribute's
// value.
struct EscapeRow {
  const char* name;
  std::u16string text;
  const char* content;
  const char* attribute;
};

// GoogleTest finds this by its name and prints a failing row with it instead of the bytes of the
// struct.
void PrintTo(const EscapeRow& row, std::ostream* os) { *os << row.name; }

const EscapeRow kEscapeRows[] = {
    {"Plain", u"root.Parser Overflow", "root.Parser Overflow", "root.Parser Overflow"},
    {"Markup", u"a<b && c>\"d\" 'e'", "a&lt;b &amp;&amp; c&gt;\"d\" 'e'",
     "a&lt;b &amp;&amp; c&gt;&quot;d&quot; 'e'"},
    {"CdataEnd", u"]]>", "]]&gt;", "]]&gt;"},
    {"LineEndsAndTab", u"a\tb\nc\r\nd", "a\tb\nc&#13;\nd", "a&#9;b&#10;c&#13;&#10;d"},
    {"ForbiddenControls", std::u16string(u"\0\x01\x08\x0B\x0C\x1F!", 7),
     "\\u0000\\u0001\\u0008\\u000B\\u000C\\u001F!", "\\u0000\\u0001\\u0008\\u000B\\u000C\\u001F!"},
    {"NonCharacters", u"\uFFFE\uFFFF\uFFFD", "\\uFFFE\\uFFFF\xEF\xBF\xBD",
     "\\uFFFE\\uFFFF\xEF\xBF\xBD"},
    {"Pair", u"G\U0001D11E", "G\xF0\x9D\x84\x9E", "G\xF0\x9D\x84\x9E"},
    {"LoneSurrogates", std::u16string{0xD834, u'x', 0xDD1E, 0xDC00, 0xD800},
     "\\uD834x\\uDD1E\\uDC00\\uD800", "\\uD834x\\uDD1E\\uDC00\\uD800"},
    {"ReversedPair", std::u16string{0xDD1E, 0xD834}, "\\uDD1E\\uD834", "\\uDD1E\\uD834"},
    {"Latin", u"\u00e9\u20ac\u0085", "\xC3\xA9\xE2\x82\xAC\xC2\x85",
     "\xC3\xA9\xE2\x82\xAC\xC2\x85"},
};

class XmlEscape : public ::testing::TestWithParam<EscapeRow> {};

TEST_P(XmlEscape, GivesTextAParserReadsBack) {
  EXPECT_EQ(Escaped(GetParam().text, false), GetParam().content);
  EXPECT_EQ(Escaped(GetParam().text, true), GetParam().attribute);
}

INSTANTIATE_TEST_SUITE_P(Texts, XmlEscape, ::testing::ValuesIn(kEscapeRows),
                         [](const ::testing::TestParamInfo<EscapeRow>& info) {
                           // GoogleTest needs a std::string here, and the row holds a plain
                           // pointer.
                           return std::string(info.param.name);
                         });

TEST(ReportText, ReadsUtf8AndTakesOtherBytesOneUnitEach) {
  // The bytes C3 A9 decode to the one unit U+00E9. In the next line FF, which cannot occur in
  // UTF-8, becomes the unit of the same value. The "<" and the control 01 pass unchanged, as
  // escaping is left to the XML writer.
  EXPECT_EQ(vorn_console::ReportText("caf\xC3\xA9 <"), u"caf\u00e9 <");
  EXPECT_EQ(vorn_console::ReportText("bad \xFF\x01"), u"bad \u00ff\x01");
}

TEST(XmlEscapeLong, KeepsEveryUnit) {
  std::u16string text;
  std::string expected;
  // Each round adds four units, the last two a surrogate pair, and expects 14 bytes. The 400000
  // units make the small buffer fill again and again, so a pair or an escape that was split or
  // dropped at its end would show.
  for (int i = 0; i < 100000; ++i) {
    text += u"<\x01\U0001D11E";
    expected += "&lt;\\u0001\xF0\x9D\x84\x9E";
  }
  EXPECT_EQ(Escaped(text, false), expected);
}

TEST(CaseListJson, EscapesWhatAJsonOrLineReaderCannotTakeAndKeepsTheRest) {
  // A name is the full path followed by the case's own name. With nothing between "root" and the
  // case, the top suite is expected to be empty. File and line are not set, and the expected
  // object has neither key.
  Vorn::CaseInfo atRoot;
  atRoot.name = {u"root.Smoke", u"Smoke"};
  Vorn::CaseInfo odd;
  odd.name = {u"root.A.B.say \"hi\"\\\n\x7f;[x]\U0001D11E\xdc00\u00e9",
              u"say \"hi\"\\\n\x7f;[x]\U0001D11E\xdc00\u00e9"};
  odd.file = "dir/T\xc3\xa9sts.cpp";
  odd.line = 42;
  // The comparison can be made in UTF-8 because the lone surrogate has already become ASCII text.
  // Each case gives one object on a line of its own.
  EXPECT_EQ(tessil::utility::UTF16ToUTF8(vorn_console::CaseListJson({atRoot, odd})),
            "{\"name\": \"root.Smoke\", \"case\": \"Smoke\", \"suite\": \"root\", \"display\": "
            "\"Smoke\", "
            "\"top\": \"\"}\n"
            "{\"name\": \"root.A.B.say "
            "\\\"hi\\\"\\\\\\n\\u007f\\u003b\\u005bx\\u005d\xf0\x9d\x84\x9e\\udc00\xc3\xa9\", "
            "\"case\": \"say "
            "\\\"hi\\\"\\\\\\n\\u007f\\u003b\\u005bx\\u005d\xf0\x9d\x84\x9e\\udc00\xc3\xa9\", "
            "\"suite\": \"root.A.B\", "
            "\"display\": \"A.B.say "
            "\\\"hi\\\"\\\\\\n\\u007f\\u003b\\u005bx\\u005d\xf0\x9d\x84\x9e\\udc00\xc3\xa9\", "
            "\"top\": \"A\", \"file\": \"dir/T\xc3\xa9sts.cpp\", \"line\": 42}\n");
  // An empty list gives no text at all, not even a line end.
  EXPECT_EQ(vorn_console::CaseListJson({}), u"");
}

TEST(ExitStatus, AnErrorWinsThenAFailureThenAnEmptyRun) {
  using vorn_console::WorseStatus;
  // Ordered from the mildest to the worst, so that the index serves as the rank in the loops
  // below.
  const vorn_console::ExitStatus order[] = {vorn_console::kExitOk, vorn_console::kExitNoTestMatched,
                                            vorn_console::kExitTestsFailed,
                                            vorn_console::kExitError};
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      // All 16 pairs are tried, so the order of the arguments must not matter. For a = 2 and b = 1
      // the result is kExitTestsFailed, and two equal statuses give that same status.
      EXPECT_EQ(WorseStatus(order[a], order[b]), order[a > b ? a : b]) << a << " " << b;
    }
  }
}

// A clock the test moves by hand.
struct FakeClock {
  // Starts at the clock's epoch and moves only when the test assigns to it.
  std::chrono::steady_clock::time_point now;
  std::chrono::steady_clock::time_point operator()() const { return now; }
};

TEST(Progress, DrawsAtOnceThenAtMostEveryTenthOfASecondAndErasesClean) {
  std::ostringstream out;
  FakeClock clock;
  const std::chrono::steady_clock::time_point start = clock.now;
  // The lambda refers to the test's clock; a copy of the clock would stay at the start time. The
  // line may be 20 columns wide.
  vorn_console::Progress progress(out, 20, [&clock] { return clock(); });

  progress.Update(0, 12, u"root.Suite.LongerName");
  // One millisecond short of the interval, so this update is dropped and no [1/12] appears in the
  // expected text.
  clock.now = start + std::chrono::milliseconds(99);
  progress.Update(1, 12, u"root.Suite.B");
  clock.now = start + std::chrono::milliseconds(100);
  progress.Update(2, 12, u"root.S.C\u00e9");
  progress.Erase();
  // Nothing is left to erase, so the second call writes nothing.
  progress.Erase();
  // Drawn although the clock has not moved since the last drawing, because erasing lifts the wait.
  progress.Update(11, 12, u"x");
  // A name's control characters are shown escaped, never sent to the terminal.
  clock.now = start + std::chrono::milliseconds(200);
  progress.Update(12, 12, u"a\x1b[2J");

  // The first line is cut to 20 columns. The second needs 16, its é counting as one column despite
  // its two bytes, and four spaces cover the rest of the first. Erasing then blanks just those 16.
  // The last line is longer than the one before it and needs no padding.
  EXPECT_EQ(out.str(),
            "\r[0/12] root.Suite.Lo"
            "\r[2/12] root.S.C\xC3\xA9    "
            "\r                \r"
            "\r[11/12] x"
            "\r[12/12] a\\x1b[2J");
}

TEST(OutputTee, PassesEverythingOnAndKeepsOnlyTheCapturedStretch) {
  tessil::oUTF16StringStream target;
  vorn_console::OutputTee tee(*target.rdbuf());
  vorn_console::OutputCapture capture("");
  tessil::UTF16OutputStream out(&tee);
  // Numbers and std::endl go through the facets of the stream's locale, so it has to be set before
  // the first insertion.
  out.imbue(tessil::UTF16Locale());

  out << u"before " << 1 << std::endl;
  // From here on the units go to the capture as well as to the target; "before 1" has already
  // passed and must not be in the captured text.
  tee.StartCapture(capture);
  out << u"during " << 2 << std::endl;
  out.put(u'!');
  // Returns the capture only if something passed since the start, otherwise null, as the last
  // check shows. The captured text itself is fetched by the capture's own Stop below.
  EXPECT_EQ(tee.StopCapture(), &capture);
  out << u" after" << std::flush;
  vorn_console::ReportOutput captured;
  capture.Stop(captured);

  EXPECT_EQ(target.str(), u"before 1\nduring 2\n! after");
  EXPECT_EQ(captured.text, u"during 2\n!");
  // A stretch during which nothing passed has no capture.
  tee.StartCapture(capture);
  EXPECT_EQ(tee.StopCapture(), nullptr);
}

// What a <system-out> holds for the units a case wrote, once captured and rendered.
std::string RenderedOutput(vorn_console::OutputCapture& capture, const std::u16string& units) {
  // The smallest model that renders an output: one suite with one selected case. The references
  // into the vectors stay valid because no second element is added to either.
  vorn_console::ReportModel model;
  vorn_console::ReportSuite& suite = model.suites.emplace_back();
  suite.names.Add(Vorn::CaseName{u"root.S.c", u"c"});
  suite.selected = 1;
  vorn_console::ReportCase& testCase = suite.cases.emplace_back();
  capture.Start();
  // In pieces of every size, as a stream hands them over.
  for (std::size_t at = 0, piece = 1; at < units.size(); at += piece, piece = piece * 3 + 1) {
    // Pieces grow as 1, 4, 13, 40, and the last is cut to what remains: 12 units arrive as 1, 4
    // and 7.
    capture.Add(units.data() + at, std::min(piece, units.size() - at));
  }
  // An index into the suite's outputs; the next line adds the entry it refers to.
  testCase.output = 0;
  capture.Stop(suite.outputs.emplace_back());
  std::string document;
  vorn_console::StringXmlSink sink(document);
  char bytes[4096];
  char16_t read[100];
  vorn_console::XmlWriter writer(sink, bytes, sizeof bytes);
  // The spool is null while the output fits in memory; otherwise it is read back through the 100
  // units of read. The document is searched without a Flush here, so rendering has to leave
  // nothing in the writer.
  vorn_console::RenderJUnit(model, capture.Spool(), writer, read, 100);
  // 12 is the length of the opening tag. The case's text cannot end the search early, because any
  // "<" in it has been escaped.
  const std::size_t start = document.find("<system-out>") + 12;
  return document.substr(start, document.find("</system-out>") - start);
}

// Cases that passed and wrote nothing, whose names need escaping or whose time is a second or
// more, through a buffer of every size: the document is the same.
TEST(RenderJUnit, WritesQuietCasesWhateverTheirNamesAndTimesAndTheBuffer) {
  vorn_console::ReportModel model;
  vorn_console::ReportSuite& suite = model.suites.emplace_back();
  suite.name = u"root.";
  suite.timestamp = u"T";
  suite.hostname = u"h";
  const struct {
    Vorn::CaseName name;
    std::int64_t nanoseconds;
  } rows[] = {{{u"root.S.plain", u"plain"}, 1499},         {{u"root.S<1>.a\"b&c", u"a\"b&c"}, 0},
              {{u"root.S.caf\u00e9", u"caf\u00e9"}, 2000}, {{u"root.S.slow", u"slow"}, 1500000000},
              {{u"root.S.almost", u"almost"}, 999999500},  {{u"bare", u"bare"}, 999999499}};
  for (const auto& row : rows) {
    // A case refers to its name by index, so the size is read before the name is added: 0 for the
    // first row, 5 for the last.
    suite.cases.emplace_back().name = suite.names.Size();
    suite.cases.back().time = std::chrono::nanoseconds(row.nanoseconds);
    suite.names.Add(row.name);
  }
  suite.selected = suite.names.Size();
  // Times are rounded to the nearest microsecond: 999999500 ns gives 1.000000 and 999999499 ns
  // gives 0.999999. The six add up to 3500002498 ns, shown as 3.500002. The class name is the full
  // name without the case's own, so "bare" has an empty one.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<testsuites tests=\"6\" failures=\"0\" errors=\"0\" time=\"3.500002\">\n"
      "  <testsuite name=\"root.\" tests=\"6\" failures=\"0\" errors=\"0\" skipped=\"0\" "
      "time=\"3.500002\" timestamp=\"T\" hostname=\"h\">\n"
      "    <testcase name=\"plain\" classname=\"root.S\" time=\"0.000001\"/>\n"
      "    <testcase name=\"a&quot;b&amp;c\" classname=\"root.S&lt;1&gt;\" time=\"0.000000\"/>\n"
      "    <testcase name=\"caf\xC3\xA9\" classname=\"root.S\" time=\"0.000002\"/>\n"
      "    <testcase name=\"slow\" classname=\"root.S\" time=\"1.500000\"/>\n"
      "    <testcase name=\"almost\" classname=\"root.S\" time=\"1.000000\"/>\n"
      "    <testcase name=\"bare\" classname=\"\" time=\"0.999999\"/>\n"
      "  </testsuite>\n"
      "</testsuites>\n";
  // The two small buffers are shorter than some lines of the document and must be emptied in the
  // middle of them; the last holds the whole document at once.
  for (const std::size_t capacity : {std::size_t(64), std::size_t(100), std::size_t(4096)}) {
    std::string document;
    vorn_console::StringXmlSink sink(document);
    std::vector<char> bytes(capacity);
    char16_t read[16];
    vorn_console::XmlWriter writer(sink, bytes.data(), capacity);
    // No case here has an output, so there is no spool to read from.
    vorn_console::RenderJUnit(model, nullptr, writer, read, 16);
    EXPECT_EQ(document, expected) << capacity;
  }
}

TEST(OutputCapture, KeepsShortAndSpooledOutputWhole) {
  const std::string spool = ::testing::TempDir() + "output-capture-whole.tmp";
  vorn_console::OutputCapture capture(spool);
  EXPECT_EQ(RenderedOutput(capture, u"short <one>\n"), "short &lt;one&gt;\n");
  // The short output stayed in memory, so no spool was opened for it.
  EXPECT_EQ(capture.Spool(), nullptr);
  std::u16string longer;
  std::string expected;
  // Goes past three times the units kept in memory, which forces the spool. The é and the & make
  // the units, the bytes and the escaped text differ in length, so mixing them up would show.
  while (longer.size() <= vorn_console::OutputCapture::kInMemoryUnits * 3) {
    longer += u"caf\u00e9 & ";
    expected += "caf\xC3\xA9 &amp; ";
  }
  EXPECT_EQ(RenderedOutput(capture, longer), expected);
  EXPECT_NE(capture.Spool(), nullptr);
  // A second spooled output reads back its own units, not the first one's.
  EXPECT_EQ(RenderedOutput(capture, longer + u"!"), expected + "!");
}

TEST(OutputCapture, CutsTheMiddleOfALongOutputAndCountsItsBytes) {
  using vorn_console::ReportOutput;
  for (const std::string& spool :
       {std::string(), ::testing::TempDir() + "output-capture-cut.tmp"}) {
    vorn_console::OutputCapture capture(spool);
    // Head and tail have exactly the lengths that are kept, so the cut must begin and end
    // precisely at the units between them.
    const std::u16string head(ReportOutput::kHeadUnits, u'h');
    const std::u16string tail(ReportOutput::kTailUnits, u't');
    // Cut: 1000 units of two bytes each and 10 of three.
    const std::u16string cut = std::u16string(1000, u'\u00e9') + std::u16string(10, u'\u20ac');
    // The notice counts UTF-8 bytes, not units: 1000 * 2 + 10 * 3 = 2030 for the 1010 units left
    // out. It stands on a line of its own between the head and the tail, and both spool settings
    // must give the same text.
    EXPECT_EQ(RenderedOutput(capture, head + cut + tail),
              std::string(head.size(), 'h') +
                  "\n[vorn-console: 2030 bytes of this output cut here]\n" +
                  std::string(tail.size(), 't'))
        << "spool: " << spool;
  }
}

}  // namespace
