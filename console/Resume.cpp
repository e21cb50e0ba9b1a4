// Taking a session up in a new worker.
#include "Resume.h"

#include <string_view>

#include <cstdint>
#include <cstring>

namespace vorn_console {
namespace {

// Marks the bytes as a resume point of this layout.
constexpr std::uint32_t kResumeMark = 0x564b4731;

void PutNumber(std::string& out, std::uint64_t value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutText(std::string& out, const std::string& text) {
  PutNumber(out, text.size());
  out.append(text);
}

// Reads what PutNumber and PutText wrote; a read past the end fails the reader for good.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(&bytes) {}
  std::uint64_t Number() {
    std::uint64_t value = 0;
    if (bytes_->size() - at_ < sizeof value) {
      failed_ = true;
      return 0;
    }
    std::memcpy(&value, bytes_->data() + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  std::string Text() {
    const std::uint64_t size = Number();
    if (failed_ || bytes_->size() - at_ < size) {
      failed_ = true;
      return std::string();
    }
    std::string text = bytes_->substr(at_, static_cast<std::size_t>(size));
    at_ += static_cast<std::size_t>(size);
    return text;
  }
  bool Failed() const { return failed_; }

 private:
  const std::string* bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

Vorn::CaseOutcome OutcomeOf(ReportStatus status) {
  switch (status) {
    case ReportStatus::kFailed:
      return Vorn::CaseOutcome::kFailed;
    case ReportStatus::kError:
      return Vorn::CaseOutcome::kError;
    case ReportStatus::kSkipped:
      return Vorn::CaseOutcome::kSkipped;
    case ReportStatus::kPassed:
      break;
  }
  return Vorn::CaseOutcome::kPassed;
}

// Ranks outcomes for a case of several leaves: an error above a failure, a failure above a pass,
// and a skipped leaf below them all.
int Rank(Vorn::CaseOutcome outcome) {
  switch (outcome) {
    case Vorn::CaseOutcome::kSkipped:
      return 0;
    case Vorn::CaseOutcome::kPassed:
      return 1;
    case Vorn::CaseOutcome::kFailed:
      return 2;
    case Vorn::CaseOutcome::kError:
      break;
  }
  return 3;
}

// Tells whether name is that of a leaf of the case named qualifiedName: "root.S.c/outer".
bool IsLeafOf(std::u16string_view name, std::u16string_view qualifiedName) {
  return name.size() > qualifiedName.size() && name[qualifiedName.size()] == u'/' &&
         name.compare(0, qualifiedName.size(), qualifiedName) == 0;
}

}  // namespace

std::string EncodeResume(const ResumePoint& point) {
  std::string out;
  PutNumber(out, kResumeMark);
  const RunPosition& position = point.position;
  PutNumber(out, position.line);
  PutNumber(out, position.time);
  PutNumber(out, position.shuffledRuns);
  PutNumber(out, position.seed ? 1 : 0);
  PutNumber(out, position.seed.value_or(0));
  PutNumber(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(position.status)));
  PutNumber(out, position.counts.run);
  PutNumber(out, position.counts.failed);
  PutNumber(out, point.run.at);
  PutText(out, point.run.lost);
  PutText(out, point.run.lostType);
  PutNumber(out, static_cast<std::uint64_t>(point.run.lostTime.count()));
  std::string outcomes;
  for (const Vorn::CaseOutcome outcome : point.run.before) {
    outcomes.push_back(static_cast<char>(outcome));
  }
  PutText(out, outcomes);
  return out;
}

std::optional<ResumePoint> DecodeResume(const std::string& bytes) {
  Reader in(bytes);
  if (in.Number() != kResumeMark) return std::nullopt;
  ResumePoint point;
  RunPosition& position = point.position;
  position.line = in.Number();
  position.time = in.Number();
  position.shuffledRuns = in.Number();
  const bool shuffled = in.Number() != 0;
  const std::uint64_t seed = in.Number();
  if (shuffled) position.seed = seed;
  position.status = static_cast<int>(static_cast<std::int64_t>(in.Number()));
  position.counts.run = in.Number();
  position.counts.failed = in.Number();
  point.run.at = static_cast<std::size_t>(in.Number());
  point.run.lost = in.Text();
  point.run.lostType = in.Text();
  point.run.lostTime = std::chrono::nanoseconds(static_cast<std::int64_t>(in.Number()));
  const std::string outcomes = in.Text();
  if (in.Failed()) return std::nullopt;
  for (const char outcome : outcomes) {
    point.run.before.push_back(static_cast<Vorn::CaseOutcome>(static_cast<unsigned char>(outcome)));
  }
  return point;
}

bool ResumeOf(const ReportModel& model, const UTF16String& running, Vorn::RunResume& run) {
  if (model.suites.empty()) return false;
  const ReportSuite& suite = model.suites.back();
  const std::size_t selected = suite.selected;
  std::vector<Vorn::CaseOutcome> before;
  std::size_t at = 0;
  // Whether the case at has told of leaves so far.
  bool inLeaves = false;
  const std::u16string_view lost(running.data(), running.size());
  for (const ReportCase& entry : suite.cases) {
    const std::u16string_view name = suite.names.View(entry.name);
    const Vorn::CaseOutcome outcome = OutcomeOf(entry.status);
    if (inLeaves && IsLeafOf(name, suite.names.View(at))) {
      if (Rank(outcome) > Rank(before.back())) before.back() = outcome;
      continue;
    }
    if (inLeaves) {
      ++at;
      inLeaves = false;
    }
    if (at >= selected) return false;
    before.push_back(outcome);
    if (name == suite.names.View(at)) {
      ++at;
    } else if (IsLeafOf(name, suite.names.View(at))) {
      inLeaves = true;
    } else {
      return false;
    }
  }
  // Leaves of the running case that ended before it ended its worker do not count: the case is
  // the one lost.
  if (inLeaves) {
    if (suite.names.View(at) == lost) {
      before.pop_back();
    } else {
      ++at;
    }
  }
  if (at >= selected || suite.names.View(at) != lost) return false;
  run.at = at;
  run.before = std::move(before);
  return true;
}

}  // namespace vorn_console
