// The console's parts on their own: XML escaping, the progress line, the tee, the status order.
#include <chrono>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <tessil/UTF16Stream.h>

#include "CaseList.h"
#include "OutputTee.h"
#include "Progress.h"
#include "RunResults.h"
#include "XmlEscape.h"

namespace {

using vorn_console::XmlPlace;

struct EscapeRow {
  const char* name;
  std::u16string text;
  const char* content;
  const char* attribute;
};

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
  std::string content;
  std::string attribute;
  const std::u16string& text = GetParam().text;
  vorn_console::AppendXml(content, text.data(), text.size(), XmlPlace::kContent);
  vorn_console::AppendXml(attribute, text.data(), text.size(), XmlPlace::kAttribute);
  EXPECT_EQ(content, GetParam().content);
  EXPECT_EQ(attribute, GetParam().attribute);
}

INSTANTIATE_TEST_SUITE_P(Texts, XmlEscape, ::testing::ValuesIn(kEscapeRows),
                         [](const ::testing::TestParamInfo<EscapeRow>& info) {
                           return std::string(info.param.name);
                         });

TEST(XmlEscapeNarrow, ReadsUtf8AndTakesOtherBytesOneUnitEach) {
  std::string out;
  vorn_console::AppendXmlNarrow(out, "caf\xC3\xA9 <", XmlPlace::kAttribute);
  out += '|';
  vorn_console::AppendXmlNarrow(out, "bad \xFF\x01", XmlPlace::kAttribute);
  EXPECT_EQ(out, "caf\xC3\xA9 &lt;|bad \xC3\xBF\\u0001");
}

TEST(XmlEscapeLong, KeepsEveryUnit) {
  std::u16string text;
  std::string expected;
  for (int i = 0; i < 100000; ++i) {
    text += u"<\x01\U0001D11E";
    expected += "&lt;\\u0001\xF0\x9D\x84\x9E";
  }
  std::string out;
  vorn_console::AppendXml(out, text.data(), text.size(), XmlPlace::kContent);
  EXPECT_EQ(out, expected);
}

TEST(CaseListJson, EscapesWhatAJsonOrLineReaderCannotTakeAndKeepsTheRest) {
  Vorn::CaseInfo atRoot;
  atRoot.name = {u"root.Smoke", u"Smoke"};
  Vorn::CaseInfo odd;
  odd.name = {u"root.A.B.say \"hi\"\\\n\x7f;[x]\U0001D11E\xdc00\u00e9",
              u"say \"hi\"\\\n\x7f;[x]\U0001D11E\xdc00\u00e9"};
  odd.file = "dir/T\xc3\xa9sts.cpp";
  odd.line = 42;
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
  EXPECT_EQ(vorn_console::CaseListJson({}), u"");
}

TEST(ExitStatus, AnErrorWinsThenAFailureThenAnEmptyRun) {
  using vorn_console::WorseStatus;
  const vorn_console::ExitStatus order[] = {vorn_console::kExitOk, vorn_console::kExitNoTestMatched,
                                            vorn_console::kExitTestsFailed,
                                            vorn_console::kExitError};
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      EXPECT_EQ(WorseStatus(order[a], order[b]), order[a > b ? a : b]) << a << " " << b;
    }
  }
}

// A clock the test moves by hand.
struct FakeClock {
  std::chrono::steady_clock::time_point now;
  std::chrono::steady_clock::time_point operator()() const { return now; }
};

TEST(Progress, DrawsAtOnceThenAtMostEveryTenthOfASecondAndErasesClean) {
  std::ostringstream out;
  FakeClock clock;
  const std::chrono::steady_clock::time_point start = clock.now;
  vorn_console::Progress progress(out, 20, [&clock] { return clock(); });

  progress.Update(0, 12, u"root.Suite.LongerName");
  clock.now = start + std::chrono::milliseconds(99);
  progress.Update(1, 12, u"root.Suite.B");
  clock.now = start + std::chrono::milliseconds(100);
  progress.Update(2, 12, u"root.S.C\u00e9");
  progress.Erase();
  progress.Erase();
  progress.Update(11, 12, u"x");

  EXPECT_EQ(out.str(),
            "\r[0/12] root.Suite.Lo"
            "\r[2/12] root.S.C\xC3\xA9    "
            "\r                \r"
            "\r[11/12] x");
}

TEST(OutputTee, PassesEverythingOnAndKeepsOnlyTheCapturedStretch) {
  tessil::oUTF16StringStream target;
  vorn_console::OutputTee tee(*target.rdbuf());
  tessil::UTF16OutputStream out(&tee);
  out.imbue(tessil::UTF16Locale());

  out << u"before " << 1 << std::endl;
  tee.StartCapture();
  out << u"during " << 2 << std::endl;
  out.put(u'!');
  const UTF16String captured = tee.StopCapture();
  out << u" after" << std::flush;

  EXPECT_EQ(target.str(), u"before 1\nduring 2\n! after");
  EXPECT_EQ(captured, u"during 2\n!");
}

}  // namespace
