// Micro-benchmarks of the hot paths of listing and running.
#include <fcntl.h>
#include <unistd.h>

#include <ostream>
#include <streambuf>

#include <ConsolePlatform/ConsoleOutputBuffer.h>
#include <benchmark/benchmark.h>
#include <tessil/UTF16Stream.h>
#include <tessil/UTF16String.h>

#include "InternalAccess.h"
#include "TestLister.h"
#include "TestQualifier.h"
#include "TestRunner.h"
#include "Vorn/TestContext.h"
#include "Vorn/TestSuite.h"

namespace {

using Access = Vorn::detail::InternalAccess;

// A stream buffer that drops everything.
class NullBuffer : public std::basic_streambuf<char16_t> {
 protected:
  int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
  std::streamsize xsputn(const char_type*, std::streamsize n) override { return n; }
};

// A stream over a NullBuffer, set up as a console's stream is.
class NullStream : public tessil::UTF16OutputStream {
 public:
  NullStream() : tessil::UTF16OutputStream(&buffer_) { imbue(tessil::UTF16Locale()); }

 private:
  NullBuffer buffer_;
};

class PassingCase : public Vorn::TestCaseBase {
 public:
  PassingCase() : Vorn::TestCaseBase("t42") {}
  void Execute(Vorn::TestContext&) override {}
};

// Exposes the qualifier's path tracking to the benchmarks.
class Qualifier : public Vorn::TestQualifier {
 public:
  bool Visit(Vorn::TestCaseBase&) override { return true; }
};

void BM_IsSelected(benchmark::State& state) {
  Access::OwnedContext owned;
  Vorn::TestContext& context = *owned;
  Access::Select(context, u"S5.");
  const UTF16String selected = u"root.S5.t42";
  const UTF16String skipped = u"root.S57.t42";
  for (auto _ : state) {
    benchmark::DoNotOptimize(Access::IsSelected(context, selected));
    benchmark::DoNotOptimize(Access::IsSelected(context, skipped));
  }
}
BENCHMARK(BM_IsSelected);

// Entering and leaving a suite, which forms the display path each time.
void BM_EnterLeaveSuite(benchmark::State& state) {
  Vorn::TestSuite root("root");
  Vorn::TestSuite suite("S57");
  Qualifier qualifier;
  qualifier.VisitEnter(root);
  for (auto _ : state) {
    qualifier.VisitEnter(suite);
    benchmark::DoNotOptimize(qualifier.DisplayPath());
    qualifier.VisitLeave(suite);
  }
}
BENCHMARK(BM_EnterLeaveSuite);

// Visits one case with a visitor made for a context that selects everything.
template <typename Visitor>
void VisitCase(benchmark::State& state, bool verbose) {
  NullStream out;
  Access::OwnedContext owned;
  Vorn::TestContext& context = *owned;
  context.SetTraceOut(out);
  Access::Select(context, u"");
  Access::SetVerbose(context, verbose);
  Vorn::TestSuite root("root");
  Vorn::TestSuite suite("S57");
  PassingCase testCase;
  Visitor visitor(context);
  visitor.VisitEnter(root);
  visitor.VisitEnter(suite);
  for (auto _ : state) {
    benchmark::DoNotOptimize(visitor.Visit(testCase));
    // The passed list would otherwise grow with every iteration.
    if (Access::Passed(context).size() > 4096) {
      Access::Reset(context);
      Access::Select(context, u"");
      Access::SetVerbose(context, verbose);
    }
  }
}

void BM_RunnerVisit(benchmark::State& state) { VisitCase<Vorn::TestRunner>(state, true); }
BENCHMARK(BM_RunnerVisit);

void BM_ListerVisit(benchmark::State& state) { VisitCase<Vorn::TestLister>(state, false); }
BENCHMARK(BM_ListerVisit);

// One running line through the console's UTF-16 to UTF-8 buffer into /dev/null: conversion and
// the one write of its flush.
void BM_ConsoleLine(benchmark::State& state) {
  const int fd = ::open("/dev/null", O_WRONLY);
  {
    vorn_console::platform::ConsoleOutputBuffer buffer(fd);
    tessil::UTF16OutputStream out(&buffer);
    out.imbue(tessil::UTF16Locale());
    const UTF16String path = u"S57.";
    const UTF16String name = u"t42";
    for (auto _ : state) out << u"Running: " << path << name << std::endl;
  }
  ::close(fd);
}
BENCHMARK(BM_ConsoleLine);

// A whole log block: the text of a passing case's log, converted and written in one flush.
void BM_ConsoleLogBlock(benchmark::State& state) {
  const int fd = ::open("/dev/null", O_WRONLY);
  {
    vorn_console::platform::ConsoleOutputBuffer buffer(fd);
    tessil::UTF16OutputStream out(&buffer);
    out.imbue(tessil::UTF16Locale());
    const UTF16String block = u"Test: root.S57.t42\nElapsed Time: 1234 clock ticks.\n";
    for (auto _ : state) out << block << std::endl;
  }
  ::close(fd);
}
BENCHMARK(BM_ConsoleLogBlock);

}  // namespace

BENCHMARK_MAIN();
