// The logs of a run: the text of one case's log and the index that keeps one log per name.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OutputText.h"
#include "TestLog.h"
#include "TestLogIndex.h"

namespace {

using Vorn::TestLog;
using Vorn::TestLogIndex;
using vorn_test::Utf16;
using vorn_test::Utf8;

TEST(TestLogTextTest, HeadingThenElapsedLineThenTheLinesAfterIt) {
  const struct {
    const char* name;
    bool timed;
    std::uint64_t ticks;
    std::vector<std::string> lines;
    const char* text;
  } rows[] = {
      {"root.A", false, 0, {}, "Test: root.A\n"},
      {"root.A", true, 0, {}, "Test: root.A\nElapsed Time: 0 clock ticks.\n"},
      {"root.A", true, 10, {}, "Test: root.A\nElapsed Time: 10 clock ticks.\n"},
      {"root.A", true, 99, {}, "Test: root.A\nElapsed Time: 99 clock ticks.\n"},
      {"root.A", true, 100, {}, "Test: root.A\nElapsed Time: 100 clock ticks.\n"},
      {"root.A", true, 2060509, {}, "Test: root.A\nElapsed Time: 2060509 clock ticks.\n"},
      {"root.A",
       true,
       1234,
       {"x; file: f; line: 1; function: g"},
       "Test: root.A\nElapsed Time: 1234 clock ticks.\nx; file: f; line: 1; function: g\n"},
      // A counter read on two processors can go backwards: the unsigned difference is shown.
      {"root.A",
       true,
       UINT64_MAX,
       {},
       "Test: root.A\nElapsed Time: 18446744073709551615 clock ticks.\n"},
      // Lines written before the body ended still follow the elapsed line.
      {"", true, 7, {"one", ""}, "Test: \nElapsed Time: 7 clock ticks.\none\n\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TestLog record(Utf16(row.name));
    for (const std::string& line : row.lines) record.log.AppendLine(Utf16(line));
    if (row.timed) record.log.SetElapsed(row.ticks);
    EXPECT_EQ(Utf8(record.log.str()), row.text);
    UTF16String appended = u"before\n";
    record.log.AppendTo(appended);
    EXPECT_EQ(Utf8(appended), std::string("before\n") + row.text);
    // Written over a string reused from an earlier case, longer or shorter: only the text stays.
    for (const char* earlier :
         {"", "x", "Test: root.A much longer than any of the texts above\n"}) {
      UTF16String reused = Utf16(earlier);
      record.log.WriteTo(reused);
      EXPECT_EQ(Utf8(reused), row.text) << earlier;
    }
  }
}

TEST(TestLogTextTest, NarrowLinesWidenEachByte) {
  TestLog record(u"root.A");
  record.log.AppendNarrowLine("disk gone");
  record.log.AppendNarrowLine("\xe9");
  const UTF16String text = record.log.str();
  EXPECT_EQ(text, UTF16String(u"Test: root.A\ndisk gone\n\u00e9\n"));
}

TEST(TestLogIndexTest, KeepsOneLogPerNameAtAStableAddress) {
  TestLogIndex index;
  EXPECT_EQ(index.Find(u"root.A"), nullptr);
  EXPECT_EQ(index.Size(), 0u);

  TestLog& first = index.Fresh(u"root.A");
  EXPECT_EQ(Utf8(first.name), "root.A");
  first.log.AppendLine(u"first text");
  first.log.SetElapsed(5);
  first.startTicks = 99;

  // Many more names: the first log must neither move nor change while they are added.
  std::vector<const TestLog*> logs;
  for (int i = 0; i < 1000; ++i)
    logs.push_back(&index.Fresh(Utf16("root.S.t" + std::to_string(i))));
  EXPECT_EQ(index.Size(), 1001u);
  EXPECT_EQ(index.Find(u"root.A"), &first);
  EXPECT_EQ(Utf8(first.log.str()), "Test: root.A\nElapsed Time: 5 clock ticks.\nfirst text\n");
  for (int i = 0; i < 1000; ++i) {
    const UTF16String name = Utf16("root.S.t" + std::to_string(i));
    ASSERT_EQ(index.Find(name), logs[i]) << Utf8(name);
    EXPECT_EQ(logs[i]->name, name);
    EXPECT_EQ(Utf8(logs[i]->log.str()), "Test: " + Utf8(name) + "\n");
  }
  // Names differ by code unit, letter case included.
  EXPECT_EQ(index.Find(u"root.a"), nullptr);
  EXPECT_EQ(index.Find(u"root."), nullptr);
}

TEST(TestLogIndexTest, ARepeatedNameStartsItsLogAfresh) {
  TestLogIndex index;
  TestLog& first = index.Fresh(u"root.S.Dup");
  first.log.AppendLine(u"earlier failure");
  first.log.SetElapsed(5);
  first.startTicks = 99;
  index.Fresh(u"root.Other");

  TestLog& second = index.Fresh(u"root.S.Dup");
  EXPECT_EQ(&second, &first);
  EXPECT_EQ(index.Size(), 2u);
  EXPECT_EQ(second.startTicks, 0u);
  EXPECT_EQ(Utf8(second.log.str()), "Test: root.S.Dup\n");
  EXPECT_EQ(index.Find(u"root.S.Dup"), &second);
}

TEST(TestLogIndexTest, ReservedRoomKeepsTheLogsFoundAndRestartsARepeatedName) {
  TestLogIndex index;
  TestLog& first = index.Fresh(u"root.A");
  first.log.AppendLine(u"kept");
  // Room for more than there are: the logs made before stay where they were, and found.
  index.Reserve(3000);
  EXPECT_EQ(index.Find(u"root.A"), &first);
  std::vector<const TestLog*> logs;
  std::vector<UTF16String> names;
  for (int i = 0; i < 2000; ++i) {
    // Names of many lengths, differing from one another near the end.
    names.push_back(Utf16("root." + std::string(i % 19, 'S') + ".t" + std::to_string(i)));
    logs.push_back(&index.Fresh(names.back()));
  }
  TestLog& again = index.Fresh(names[7]);
  EXPECT_EQ(&again, logs[7]);
  EXPECT_EQ(Utf8(again.log.str()), "Test: " + Utf8(names[7]) + "\n");
  EXPECT_EQ(index.Size(), 2001u);
  EXPECT_EQ(Utf8(first.log.str()), "Test: root.A\nkept\n");
  for (std::size_t i = 0; i < names.size(); ++i) ASSERT_EQ(index.Find(names[i]), logs[i]) << i;
}

}  // namespace
