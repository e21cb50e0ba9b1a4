// Rendering the report model as JUnit XML.
#include "ReportModel.h"

#include <cstring>

#include <Vorn/TestNames.h>

namespace vorn_console {
namespace {

// Turns the report model into JUnit XML, counting first because the root element carries totals
// that precede the suites. RenderJUnit then writes each suite's start, its cases through Case, and
// the closing tag. Case takes the quick route of QuietCase when there is nothing to tell beyond
// name and time, and otherwise builds the element piece by piece, reading spooled output back
// through the caller's buffer. A crash is laid over the last suite: the running case becomes an
// error and the selected ones after it become skipped, in the counts and the elements alike.
struct Counts {
  std::int64_t tests = 0;
  std::int64_t failures = 0;
  std::int64_t errors = 0;
  std::int64_t skipped = 0;
  std::chrono::nanoseconds time{0};

  void Add(const Counts& other) {
    tests += other.tests;
    failures += other.failures;
    errors += other.errors;
    skipped += other.skipped;
    time += other.time;
  }
};

Counts CountsOf(const ReportSuite& suite) {
  Counts counts;
  counts.tests = static_cast<std::int64_t>(suite.cases.size());
  for (const ReportCase& testCase : suite.cases) {
    counts.time += testCase.time;
    switch (testCase.status) {
      case ReportStatus::kFailed:
        // A flaky case does not count as a failure; its problems are still written, under the
        // flaky element names.
        if (!testCase.flaky) ++counts.failures;
        break;
      case ReportStatus::kError:
        ++counts.errors;
        break;
      case ReportStatus::kSkipped:
        ++counts.skipped;
        break;
      case ReportStatus::kPassed:
        break;
    }
  }
  return counts;
}

// The selected cases a crash leaves unrun.
std::size_t UnrunBy(const ReportSuite& suite, const ReportCrash& crash) {
  // running is an index into the selection: with 10 selected and a crash in case 3, 10 - 3 - 1 = 6
  // cases were not begun. The comparison keeps the unsigned subtraction from wrapping when running
  // is not below selected.
  return suite.selected > crash.running ? suite.selected - crash.running - 1 : 0;
}

// What a crash adds to the suite it happens in.
Counts CountsOf(const ReportSuite& suite, const ReportCrash& crash) {
  const auto unrun = static_cast<std::int64_t>(UnrunBy(suite, crash));
  Counts counts;
  // Must match the elements that CrashCases writes: for 10 selected and a crash in case 3, that is
  // 7 tests, of which 1 is an error and 6 are skipped. These come on top of the cases the suite
  // already holds.
  counts.tests = 1 + unrun;
  counts.errors = 1;
  counts.skipped = unrun;
  return counts;
}

// Writes <testcase name=".." classname=".." time="..", leaving the tag open. The classname is the
// qualified path of the case's suite.
void CaseStart(XmlWriter& out, const ReportNames& names, std::size_t index,
               std::chrono::nanoseconds time) {
  const char16_t* qualified = names.Qualified(index);
  const std::size_t size = names.QualifiedSize(index);
  const std::size_t nameLength = names.NameLength(index);
  out.Raw("    <testcase name=\"");
  // The case's own name is the tail of its qualified name, so both attributes are read from the
  // same units.
  out.AttributeValue(qualified + size - nameLength, nameLength);
  out.Raw("\" classname=\"");
  out.AttributeValue(qualified, Vorn::TestNames::SuitePathLength(size, nameLength));
  out.Raw("\" time=\"");
  out.SecondsValue(time);
  out.Raw("\"");
}

// Copies a literal without its terminating NUL and returns the position after it, so that calls
// can be chained. The caller must have made the room.
template <std::size_t N>
char* Put(char* out, const char (&literal)[N]) {
  std::memcpy(out, literal, N - 1);
  return out + N - 1;
}

// The class name of the last quiet case written, as its bytes: the cases of a suite share it,
// and a name compared costs less than one copied unit by unit.
struct LastClass {
  static constexpr std::size_t kBytes = 120;
  const char16_t* units = nullptr;
  std::size_t size = 0;
  char bytes[kBytes];
};

// Writes the element of a case that passed and wrote nothing, the common one, in place; returns
// false, having written nothing, when its names need escaping or its time is a second or more.
bool QuietCase(XmlWriter& out, const ReportNames& names, std::size_t index,
               std::chrono::nanoseconds time, LastClass& last) {
  static constexpr char kName[] = "    <testcase name=\"";
  static constexpr char kClass[] = "\" classname=\"";
  static constexpr char kTime[] = "\" time=\"";
  static constexpr char kEnd[] = "\"/>\n";
  const char16_t* qualified = names.Qualified(index);
  const std::size_t size = names.QualifiedSize(index);
  const std::size_t nameLength = names.NameLength(index);
  // One byte for each plain unit of the qualified name, the four literals, and 8 bytes more
  // towards the time; sizeof also counts each literal's NUL.
  const std::size_t room = sizeof kName + sizeof kClass + sizeof kTime + sizeof kEnd + size + 8;
  if (room > out.Capacity()) return false;
  // Nothing counts as written until Wrote at the end, so returning false on the way leaves no part
  // of this element behind and Case can start it over with CaseStart.
  char* p = Put(out.Room(room), kName);
  p = XmlWriter::CopyPlain(qualified + size - nameLength, nameLength, p);
  if (p == nullptr) return false;
  p = Put(p, kClass);
  const std::size_t classSize = Vorn::TestNames::SuitePathLength(size, nameLength);
  // Sizes are compared first, so memcmp stays within both names, and the null check keeps the
  // first case of a suite from passing it a null pointer.
  if (classSize == last.size && last.units != nullptr &&
      std::memcmp(qualified, last.units, classSize * sizeof(char16_t)) == 0) {
    std::memcpy(p, last.bytes, classSize);
    p += classSize;
  } else {
    char* const start = p;
    p = XmlWriter::CopyPlain(qualified, classSize, p);
    if (p == nullptr) return false;
    // A longer class name is written but not kept; last then still describes the earlier one, as
    // its fields change together.
    if (classSize <= LastClass::kBytes) {
      last.units = qualified;
      last.size = classSize;
      std::memcpy(last.bytes, start, classSize);
    }
  }
  p = XmlWriter::ShortSeconds(time, Put(p, kTime));
  if (p == nullptr) return false;
  out.Wrote(Put(p, kEnd));
  return true;
}

void Skipped(XmlWriter& out, const ReportNames& names, std::size_t index, const char16_t* why,
             std::size_t size) {
  CaseStart(out, names, index, std::chrono::nanoseconds(0));
  out.Raw(">\n      <skipped");
  out.Attribute("message", why, size);
  out.Raw("/>\n    </testcase>\n");
}

void Problem(XmlWriter& out, const char* element, const ReportProblem& problem) {
  out.Raw("      <");
  out.RawText(element);
  out.Attribute("message", problem.message);
  if (problem.type.empty()) {
    out.Raw(" type=\"unknown\"");
  } else {
    out.Attribute("type", problem.type);
  }
  out.Raw(">");
  out.Text(problem.text);
  out.Raw("</");
  out.RawText(element);
  out.Raw(">\n");
}

// The first problem gives the outcome and later ones count as reruns, unless the case is flaky.
// Problems that are a failure, an error and a failure become failure, rerunError and rerunFailure;
// in a flaky case they become flakyFailure, flakyError and flakyFailure.
const char* ProblemElement(const ReportCase& testCase, const ReportDetail& detail,
                           std::size_t index) {
  const bool failure = detail.problems[index].failure;
  if (testCase.flaky) return failure ? "flakyFailure" : "flakyError";
  if (index == 0) return failure ? "failure" : "error";
  return failure ? "rerunFailure" : "rerunError";
}

void CutLine(XmlWriter& out, std::uint64_t bytes) {
  // Digits are put down from the end, the last one first: 1234 leaves p four bytes before the end.
  // The largest 64-bit number has 20 digits, so they fit.
  char digits[24];
  char* p = digits + sizeof digits;
  do {
    *--p = static_cast<char>('0' + bytes % 10);
    bytes /= 10;
  } while (bytes != 0);
  out.Raw("\n[vorn-console: ");
  out.Raw(p, static_cast<std::size_t>(digits + sizeof digits - p));
  out.Raw(" bytes of this output cut here]\n");
}

// Writes units [from, to) of a spooled output, a buffer at a time. A unit that cannot be read
// back is written as U+FFFD.
void SpooledText(XmlWriter& out, const platform::SpoolFile* spool, const ReportOutput& output,
                 std::uint64_t from, std::uint64_t to, char16_t* buffer, std::size_t bufferUnits) {
  // from and to count units while the spool is addressed in bytes, hence the factor in the offset.
  // With a buffer of 4096 units, an output of 10000 is read as 4096, 4096 and 1808. bufferUnits
  // must not be zero, or from would not advance.
  while (from < to) {
    const std::size_t count =
        to - from < bufferUnits ? static_cast<std::size_t>(to - from) : bufferUnits;
    if (spool == nullptr || !spool->ReadAt(output.spoolOffset + from * sizeof(char16_t), buffer,
                                           count * sizeof(char16_t))) {
      for (std::size_t i = 0; i < count; ++i) buffer[i] = u'\uFFFD';
    }
    out.Text(buffer, count);
    from += count;
  }
}

void Output(XmlWriter& out, const ReportOutput& output, const platform::SpoolFile* spool,
            char16_t* buffer, std::size_t bufferUnits) {
  out.Raw("      <system-out>");
  const std::uint64_t units = output.spooled ? output.units : output.text.size();
  // The kept units are head and tail run together with no mark between them. OutputCapture cuts
  // only after the head has filled up, so when cutBytes is set the seam lies at kHeadUnits;
  // otherwise the whole output is treated as head and goes out in one go.
  const std::uint64_t head =
      output.cutBytes != 0 && units > ReportOutput::kHeadUnits ? ReportOutput::kHeadUnits : units;
  if (output.spooled) {
    SpooledText(out, spool, output, 0, head, buffer, bufferUnits);
  } else {
    out.Text(output.text.data(), static_cast<std::size_t>(head));
  }
  if (head != units || output.cutBytes != 0) {
    CutLine(out, output.cutBytes);
    if (output.spooled) {
      SpooledText(out, spool, output, head, units, buffer, bufferUnits);
    } else {
      out.Text(output.text.data() + head, static_cast<std::size_t>(units - head));
    }
  }
  out.Raw("</system-out>\n");
}

void Case(XmlWriter& out, const ReportSuite& suite, const ReportCase& testCase,
          const platform::SpoolFile* spool, char16_t* buffer, std::size_t bufferUnits,
          LastClass& last) {
  // An output that exists but is empty is treated like none, so its case can still take the quick
  // route.
  const ReportOutput* output =
      testCase.output != ReportCase::kNoOutput && !suite.outputs[testCase.output].Empty()
          ? &suite.outputs[testCase.output]
          : nullptr;
  const bool skipped = testCase.status == ReportStatus::kSkipped;
  const ReportDetail* detail =
      testCase.detail != ReportCase::kNoDetail ? &suite.details[testCase.detail] : nullptr;
  const std::size_t problems = detail != nullptr ? detail->problems.size() : 0;
  if (!skipped && problems == 0 && output == nullptr) {
    if (!QuietCase(out, suite.names, testCase.name, testCase.time, last)) {
      CaseStart(out, suite.names, testCase.name, testCase.time);
      out.Raw("/>\n");
    }
    return;
  }
  CaseStart(out, suite.names, testCase.name, testCase.time);
  out.Raw(">\n");
  if (skipped) {
    out.Raw("      <skipped");
    if (detail != nullptr) {
      out.Attribute("message", detail->skipped);
    } else {
      out.Raw(" message=\"\"");
    }
    out.Raw("/>\n");
  }
  // problems is 0 when detail is null, so the loop does not dereference it then.
  for (std::size_t i = 0; i < problems; ++i) {
    Problem(out, ProblemElement(testCase, *detail, i), detail->problems[i]);
  }
  if (output != nullptr) Output(out, *output, spool, buffer, bufferUnits);
  out.Raw("    </testcase>\n");
}

constexpr char16_t kSkippedByCrash[] = u"not run: a crash ended the test sequence";

// Writes an error for the running case and a skipped element for each one after it: with 10
// selected and a crash in case 3, the error is for 3 and the skipped ones are 4 to 9. Names are
// looked up by index alone, so suite.names must cover the whole selection, not just the cases that
// ended.
void CrashCases(XmlWriter& out, const ReportSuite& suite, const ReportCrash& crash) {
  CaseStart(out, suite.names, crash.running, std::chrono::nanoseconds(0));
  out.Raw(">\n      <error message=\"");
  out.RawText(crash.prefix);
  out.RawText(crash.how);
  out.Raw("\" type=\"");
  out.RawText(crash.type);
  out.Raw("\"/>\n    </testcase>\n");
  const char16_t* skipped = crash.skipped != nullptr ? crash.skipped : kSkippedByCrash;
  // The length is counted here, so a message given in crash.skipped must end in a NUL.
  std::size_t skippedSize = 0;
  while (skipped[skippedSize] != u'\0') ++skippedSize;
  const std::size_t unrun = UnrunBy(suite, crash);
  for (std::size_t i = crash.running + 1; i <= crash.running + unrun; ++i) {
    Skipped(out, suite.names, i, skipped, skippedSize);
  }
}

void SuiteStart(XmlWriter& out, const ReportSuite& suite, const Counts& counts) {
  out.Raw("  <testsuite");
  out.Attribute("name", suite.name);
  out.Count("tests", counts.tests);
  out.Count("failures", counts.failures);
  out.Count("errors", counts.errors);
  out.Count("skipped", counts.skipped);
  out.Seconds("time", counts.time);
  out.Attribute("timestamp", suite.timestamp);
  out.Attribute("hostname", suite.hostname);
  out.Raw(">\n");
  if (suite.properties.empty()) return;
  out.Raw("    <properties>\n");
  for (const ReportProperty& property : suite.properties) {
    out.Raw("      <property");
    out.Attribute("name", property.name);
    out.Attribute("value", property.value);
    out.Raw("/>\n");
  }
  out.Raw("    </properties>\n");
}

}  // namespace

Vorn::CaseName ReportNames::Name(std::size_t index) const {
  const char16_t* qualified = Qualified(index);
  const std::size_t size = QualifiedSize(index);
  Vorn::CaseName name;
  name.qualifiedName.assign(qualified, size);
  name.name.assign(qualified + size - NameLength(index), NameLength(index));
  return name;
}

// Replaces the whole table from plain bytes. entries holds count entries in their memory layout,
// and units holds unitCount units, so twice as many bytes; memcpy lets both come from unaligned
// memory.
void ReportNames::Assign(const char* entries, std::size_t count, const char* units,
                         std::size_t unitCount) {
  Clear();
  Entry* const to = entries_.Extend(count);
  if (count != 0) std::memcpy(to, entries, count * sizeof(Entry));
  if (unitCount != 0) std::memcpy(units_.Extend(unitCount), units, unitCount * sizeof(char16_t));
  for (std::size_t i = 0; i < count; ++i) {
    Entry& entry = to[i];
    // Subtracting once start is known to be in range avoids the overflow that start + size could
    // have: with 10 units, start 8 and size 4, 4 exceeds 2 and the entry is blanked. A nameLength
    // above size would place the short name before the qualified one. A bad entry becomes an empty
    // name rather than being removed, so the other indexes still hold.
    if (entry.start > unitCount || entry.size > unitCount - entry.start ||
        entry.nameLength > entry.size) {
      entry = Entry{0, 0, 0};
    }
  }
}

// Text that is not valid UTF-8 is kept, not dropped: each byte becomes the unit of the same value,
// so a lone 0xE9 gives U+00E9.
UTF16String ReportText(const std::string& narrow) {
  UTF16String units;
  if (!tessil::utility::UTF8ToUTF16(narrow, units)) {
    units.clear();
    for (const char byte : narrow) {
      // Without the step through unsigned char, 0xE9 would widen to 0xFFE9 where char is signed.
      units.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
    }
  }
  return units;
}

// spool may be null, in which case spooled outputs come out as U+FFFD; readBuffer must have room
// for readUnits units.
void RenderJUnit(const ReportModel& model, const platform::SpoolFile* spool, XmlWriter& out,
                 char16_t* readBuffer, std::size_t readUnits, const ReportCrash* crash) {
  // A crash belongs to the last suite, and back() must not be called on an empty list.
  if (model.suites.empty()) crash = nullptr;
  // The counts of the first suites, kept for their own elements (the others are counted again).
  constexpr std::size_t kKept = 8;
  Counts kept[kKept];
  Counts total;
  for (std::size_t i = 0; i < model.suites.size(); ++i) {
    const Counts counts = CountsOf(model.suites[i]);
    if (i < kKept) kept[i] = counts;
    total.Add(counts);
  }
  if (crash != nullptr) total.Add(CountsOf(model.suites.back(), *crash));
  out.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites");
  out.Count("tests", total.tests);
  out.Count("failures", total.failures);
  out.Count("errors", total.errors);
  out.Seconds("time", total.time);
  out.Raw(">\n");
  for (std::size_t i = 0; i < model.suites.size(); ++i) {
    const ReportSuite& suite = model.suites[i];
    const bool crashed = crash != nullptr && &suite == &model.suites.back();
    // Suites past the eighth are counted a second time: of 10 suites, the last two. Neither source
    // includes the crash, so it is added to this copy.
    Counts counts = i < kKept ? kept[i] : CountsOf(suite);
    if (crashed) counts.Add(CountsOf(suite, *crash));
    SuiteStart(out, suite, counts);
    // Made anew for each suite, because it points into that suite's names.
    LastClass last;
    for (const ReportCase& testCase : suite.cases) {
      Case(out, suite, testCase, spool, readBuffer, readUnits, last);
    }
    if (crashed) CrashCases(out, suite, *crash);
    out.Raw("  </testsuite>\n");
  }
  out.Raw("</testsuites>\n");
  out.Flush();
}

}  // namespace vorn_console
