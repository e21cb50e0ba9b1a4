// Tests of taking a session up in a new worker: how far a run came, as the report's model tells
// it, and the resume point through the bytes that carry it.
#include "Resume.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Vorn::CaseOutcome;
using vorn_console::ReportModel;
using vorn_console::ReportStatus;

// One entry of the run as the report heard it: the qualified name (a leaf "case/path") and how
// it ended.
struct Entry {
  const char16_t* name;
  ReportStatus status;
};

// A model of one run selecting the cases a to e of root.S, with the entries heard so far.
ReportModel RunOf(const std::vector<Entry>& entries) {
  ReportModel model;
  vorn_console::ReportSuite& suite = model.suites.emplace_back();
  for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e"}) {
    suite.names.Add(Vorn::CaseName{u"root.S." + UTF16String(name), name});
  }
  suite.selected = suite.names.Size();
  for (const Entry& entry : entries) {
    vorn_console::ReportCase& testCase = suite.cases.emplace_back();
    testCase.status = entry.status;
    const UTF16String name = entry.name;
    testCase.name = suite.names.Size();
    for (std::size_t i = 0; i < suite.selected; ++i) {
      if (suite.names.Is(i, name)) testCase.name = i;
    }
    if (testCase.name == suite.names.Size()) suite.names.Add(Vorn::CaseName{name, name});
  }
  return model;
}

TEST(Resume, FindsTheLostCaseAndTheOutcomesBeforeIt) {
  constexpr ReportStatus kPass = ReportStatus::kPassed;
  constexpr ReportStatus kFail = ReportStatus::kFailed;
  constexpr ReportStatus kError = ReportStatus::kError;
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    const char16_t* running;
    bool found;
    std::size_t at;
    std::vector<CaseOutcome> before;
  };
  const Case cases[] = {
      {"the first case", {}, u"root.S.a", true, 0, {}},
      {"after plain cases",
       {{u"root.S.a", kPass}, {u"root.S.b", kFail}, {u"root.S.c", kError}},
       u"root.S.d",
       true,
       3,
       {CaseOutcome::kPassed, CaseOutcome::kFailed, CaseOutcome::kError}},
      {"an earlier case's leaves count once, by the worst",
       {{u"root.S.a/x", kPass}, {u"root.S.a/y", kFail}, {u"root.S.a/z", kPass}},
       u"root.S.b",
       true,
       1,
       {CaseOutcome::kFailed}},
      {"the lost case's own leaves do not count",
       {{u"root.S.a", kPass}, {u"root.S.b/x", kFail}},
       u"root.S.b",
       true,
       1,
       {CaseOutcome::kPassed}},
      {"a running case that is not the next one",
       {{u"root.S.a", kPass}},
       u"root.S.c",
       false,
       0,
       {}},
      {"entries of no selected case", {{u"root.T.a", kPass}}, u"root.S.b", false, 0, {}},
  };
  for (const Case& c : cases) {
    Vorn::RunResume run;
    EXPECT_EQ(vorn_console::ResumeOf(RunOf(c.entries), c.running, run), c.found) << c.what;
    if (!c.found) continue;
    EXPECT_EQ(run.at, c.at) << c.what;
    EXPECT_EQ(run.before, c.before) << c.what;
  }
  Vorn::RunResume run;
  EXPECT_FALSE(vorn_console::ResumeOf(ReportModel(), u"root.S.a", run)) << "no run at all";
}

TEST(Resume, ThePointGoesThroughItsBytesWhole) {
  vorn_console::ResumePoint point;
  point.position.line = 3;
  point.position.time = 1;
  point.position.shuffledRuns = 4;
  point.position.seed = 7;
  point.position.status = 1;
  point.position.counts.run = 12;
  point.position.counts.failed = 2;
  point.run.at = 2;
  point.run.before = {CaseOutcome::kSkipped, CaseOutcome::kFailed};
  point.run.lost = "crashed: SIGSEGV (segmentation fault)";
  point.run.lostType = "crash";
  point.run.lostTime = std::chrono::milliseconds(2001);
  const std::string bytes = vorn_console::EncodeResume(point);
  const std::optional<vorn_console::ResumePoint> read = vorn_console::DecodeResume(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(vorn_console::EncodeResume(*read), bytes);
  EXPECT_EQ(read->position.seed, point.position.seed);
  EXPECT_EQ(read->run.before, point.run.before);
  EXPECT_EQ(read->run.lost, point.run.lost);
  EXPECT_EQ(read->run.lostTime, point.run.lostTime);
  // Cut short, or not a resume point at all: nothing.
  EXPECT_FALSE(vorn_console::DecodeResume(bytes.substr(0, bytes.size() - 1)));
  EXPECT_FALSE(vorn_console::DecodeResume(std::string(bytes.size(), 'x')));
}

}  // namespace
