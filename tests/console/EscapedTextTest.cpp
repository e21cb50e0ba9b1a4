// Tests of EscapedText: what reaches a terminal when the console echoes a line.
#include "EscapedText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vorn_console::EscapedText;

TEST(EscapedText, EscapesWhatActsOnATerminalAndKeepsPrintableText) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"test.nope", "test.nope"},
      {"a\\b 'c' ~", "a\\b 'c' ~"},  // printable ASCII, the backslash too, stays
      {"\x1b[A", "\\x1b[A"},         // what the up arrow sends
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\t\r\n\x7f", "\\x09\\x0d\\x0a\\x7f"},
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},  // C1 control sequence introducer, well-formed
      {"\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
      {"G\xf0\x9d\x84\x9e", "G\xf0\x9d\x84\x9e"},
      {"Mixed\xc3(", "Mixed\\xc3("},                 // lead byte without its follower
      {"\x80x", "\\x80x"},                           // lone continuation byte
      {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // above U+10FFFF
      {"end\xf0\x9d\x84", "end\\xf0\\x9d\\x84"},     // cut short at the end
      {"\xe2\x82\xac\xff", "\xe2\x82\xac\\xff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapedText(c.bytes), c.shown) << "for the bytes of " << c.shown;
  }
}

}  // namespace
