// The shared block between a worker and its supervisor, and the report events in its ring.
#include "RunChannel.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include <ConsolePlatform/Supervision.h>
#include <ConsolePlatform/Terminal.h>

#include "ExitStatus.h"

namespace vorn_console {

// Written by the worker only, read by the supervisor; every field starts as zero. The ring is a
// stream of bytes: written counts what the worker put in, read what the supervisor took out.
struct RunChannelBlock {
  static constexpr std::size_t kNameUnits = 1024;
  static constexpr std::size_t kHowBytes = 192;

  std::atomic<std::uint64_t> started;
  std::atomic<std::uint64_t> ended;
  std::atomic<std::uint32_t> sessionEnded;
  std::int32_t sessionStatus;
  std::uint64_t runTotal;
  std::uint64_t failedTotal;
  std::uint32_t modulesLoaded;
  std::atomic<std::uint32_t> crashed;
  char crashHow[kHowBytes];
  std::uint32_t nameLength;
  char16_t name[kNameUnits];
  // Where the session stood when its last run started.
  std::uint64_t positionLine;
  std::uint64_t positionTime;
  std::uint64_t positionShuffledRuns;
  std::uint64_t positionSeed;
  std::uint32_t positionShuffled;
  std::int32_t positionStatus;
  std::uint64_t positionRun;
  std::uint64_t positionFailed;
  // What the supervisor left at the start of the ring for the worker, before the worker started;
  // the ring's first event follows it.
  std::uint64_t leftBytes;
  alignas(64) std::atomic<std::uint64_t> written;
  alignas(64) std::atomic<std::uint64_t> read;
};

namespace {

static_assert(std::atomic<std::uint64_t>::is_always_lock_free,
              "the shared block needs lock-free atomics, shared between processes");

// Where the ring starts in the block.
constexpr std::size_t kRingOffset = (sizeof(RunChannelBlock) + 63) / 64 * 64;

// The kinds of events in the ring. Each event is its size (4 bytes), its kind, then its fields.
enum Kind : unsigned char {
  kRunStart = 1,
  kCaseEnd,
  kRunEnd,
  kLineEnded,
  kRetried,
  // A case that passed and wrote nothing, the one the run was expected to meet next: its
  // duration alone.
  kCasePassed,
  // A run that finishes one another worker began: the index of its first case among the
  // selected.
  kRunResumed,
};

// The size of a kCasePassed event: its size, kind and duration.
constexpr std::size_t kCasePassedSize = 4 + 1 + 8;

// The most bytes of names a kRunStart event carries, leaving room for its other fields.
constexpr std::size_t kLongestTable = std::size_t(1) << 31;

// Set in a fork of the worker, whose events the supervisor must not hear.
bool forked = false;

void MarkForked() { forked = true; }

// Builds an event, field by field.
class Encoder {
 public:
  explicit Encoder(std::string& out, Kind kind) : out_(&out) {
    out.assign(4, '\0');
    out.push_back(static_cast<char>(kind));
  }
  void Byte(unsigned value) { out_->push_back(static_cast<char>(value)); }
  void Number(std::uint64_t value) { out_->append(reinterpret_cast<const char*>(&value), 8); }
  void Text(const std::string& text) {
    Number(text.size());
    out_->append(text);
  }
  void Text(const UTF16String& text) {
    Number(text.size());
    out_->append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  }
  void Name(const Vorn::CaseName& name) {
    Text(name.qualifiedName);
    Number(name.name.size());
  }
  // Puts the size in front, counting extra bytes that the caller sends after it; returns the
  // event.
  const std::string& Done(std::size_t extra = 0) {
    const auto size = static_cast<std::uint32_t>(out_->size() + extra);
    std::memcpy(&(*out_)[0], &size, 4);
    return *out_;
  }

 private:
  std::string* out_;
};

// Takes an event apart, in the order the encoder built it.
class Decoder {
 public:
  Decoder(const char* data, std::size_t size) : at_(data), end_(data + size) {}
  unsigned Byte() { return at_ < end_ ? static_cast<unsigned char>(*at_++) : 0; }
  std::uint64_t Number() {
    std::uint64_t value = 0;
    if (end_ - at_ >= 8) std::memcpy(&value, at_, 8);
    at_ += end_ - at_ >= 8 ? 8 : end_ - at_;
    return value;
  }
  std::string Narrow() {
    const std::size_t size = Bounded(Number(), 1);
    std::string text(at_, size);
    at_ += size;
    return text;
  }
  UTF16String Wide() {
    const std::size_t size = Bounded(Number(), sizeof(char16_t));
    UTF16String text(size, u'\0');
    if (size != 0) std::memcpy(&text[0], at_, size * sizeof(char16_t));
    at_ += size * sizeof(char16_t);
    return text;
  }
  // Reads a name into name, its two texts made straight from the event.
  void NameInto(Vorn::CaseName& name) {
    const std::size_t size = Bounded(Number(), sizeof(char16_t));
    UTF16String& qualified = name.qualifiedName;
    qualified.resize(size);
    if (size != 0) std::memcpy(&qualified[0], at_, size * sizeof(char16_t));
    at_ += size * sizeof(char16_t);
    const std::size_t length = std::min<std::size_t>(Bounded(Number(), 0), size);
    name.name.assign(qualified, size - length, length);
  }
  Vorn::CaseName Name() {
    Vorn::CaseName name;
    NameInto(name);
    return name;
  }
  std::vector<Vorn::CaseName> Names() {
    std::vector<Vorn::CaseName> names(Bounded(Number(), 8));
    for (Vorn::CaseName& name : names) NameInto(name);
    return names;
  }
  // Reads a table of names, sent as its counts and then its entries and units as they are.
  ReportNames Table() {
    const std::uint64_t sentCount = Number();
    const std::uint64_t unitCount = Number();
    const std::size_t count = Bounded(sentCount, sizeof(ReportNames::Entry));
    const char* const entries = at_;
    at_ += count * sizeof(ReportNames::Entry);
    const std::size_t units = Bounded(unitCount, sizeof(char16_t));
    ReportNames names;
    names.Assign(entries, count, at_, units);
    at_ += units * sizeof(char16_t);
    return names;
  }

 private:
  // A count of units of size bytes no longer than what is left (size 0: any count).
  std::size_t Bounded(std::uint64_t count, std::size_t size) const {
    const auto left = static_cast<std::uint64_t>(end_ - at_);
    return static_cast<std::size_t>(size == 0 || count <= left / size ? count : left / size);
  }

  const char* at_;
  const char* end_;
};

void EncodeAttempt(Encoder& encoder, Vorn::CaseOutcome outcome, const UTF16String& message,
                   const std::string& errorType, const std::string& errorWhat,
                   const UTF16String& log) {
  encoder.Byte(static_cast<unsigned>(outcome));
  encoder.Text(message);
  encoder.Text(errorType);
  encoder.Text(errorWhat);
  encoder.Text(log);
}

CaseAttempt DecodeAttempt(Decoder& decoder) {
  CaseAttempt attempt;
  attempt.outcome = static_cast<Vorn::CaseOutcome>(decoder.Byte());
  attempt.message = decoder.Wide();
  attempt.errorType = decoder.Narrow();
  attempt.errorWhat = decoder.Narrow();
  attempt.log = decoder.Wide();
  return attempt;
}

// The session's report in the worker: each event goes through the ring.
class ChannelReport : public SessionReport {
 public:
  ChannelReport(RunChannelWriter& channel, OutputTee& tee) : channel_(&channel), tee_(&tee) {}

  void OnRunStart(const Vorn::RunStart& start) override {
    if (const std::optional<std::size_t> at = start.ResumedAt()) {
      // The supervisor's report holds the run so far, and its selected cases.
      selected_.Clear();
      start.VisitSelectedCases(selected_);
      ended_ = *at;
      inLeaves_ = false;
      Encoder encoder(event_, kRunResumed);
      encoder.Number(*at);
      channel_->Send(encoder.Done());
      return;
    }
    Encoder encoder(event_, kRunStart);
    encoder.Text(start.Selection());
    const std::optional<std::uint64_t> seed = start.ShuffleSeed();
    encoder.Byte(seed ? 1 : 0);
    encoder.Number(seed ? *seed : 0);
    selected_.Clear();
    start.VisitSelectedCases(selected_);
    ended_ = 0;
    inLeaves_ = false;
    // The table goes as it is, after the event's head: an event's size takes 32 bits, and a run
    // whose names do not fit sends none (its cases then go with their names).
    std::size_t entryBytes = selected_.Size() * sizeof(ReportNames::Entry);
    std::size_t unitBytes = selected_.UnitCount() * sizeof(char16_t);
    if (entryBytes + unitBytes > kLongestTable) {
      selected_.Clear();
      entryBytes = unitBytes = 0;
    }
    encoder.Number(selected_.Size());
    encoder.Number(selected_.UnitCount());
    channel_->Send(encoder.Done(entryBytes + unitBytes));
    channel_->Send(reinterpret_cast<const char*>(selected_.Entries()), entryBytes);
    channel_->Send(reinterpret_cast<const char*>(selected_.Units()), unitBytes);
  }

  void OnCaseStart(const Vorn::CaseName&) override { tee_->StartCapture(capture_); }

  void OnCaseEnd(const Vorn::CaseResult& result) override {
    OutputCapture* capture = tee_->StopCapture();
    const bool wrote = capture != nullptr && capture->HasOutput();
    // The supervisor counts the cases of a run as this does, and knows the selected cases: the
    // common case, one that passed quietly where it was expected, goes as its duration alone. The
    // leaves of a case with subcases end one by one, all of them that one case.
    const std::size_t index =
        inLeaves_ && IsLeafOf(result.name.qualifiedName, selected_.View(ended_ - 1)) ? ended_ - 1
                                                                                     : ended_++;
    inLeaves_ =
        index < selected_.Size() && IsLeafOf(result.name.qualifiedName, selected_.View(index));
    if (result.outcome == Vorn::CaseOutcome::kPassed && !wrote && index < selected_.Size() &&
        selected_.Is(index, result.name.qualifiedName)) {
      char event[kCasePassedSize];
      const auto size = static_cast<std::uint32_t>(kCasePassedSize);
      const auto duration = static_cast<std::uint64_t>(result.duration.count());
      std::memcpy(event, &size, 4);
      event[4] = static_cast<char>(kCasePassed);
      std::memcpy(event + 5, &duration, 8);
      channel_->SendSmall(event);
      return;
    }
    ReportOutput written;
    if (wrote) capture->Stop(written);
    Encoder encoder(event_, kCaseEnd);
    encoder.Name(result.name);
    encoder.Number(static_cast<std::uint64_t>(result.duration.count()));
    // The report shows a case's log only when it did not pass.
    const bool passed = result.outcome == Vorn::CaseOutcome::kPassed;
    EncodeAttempt(encoder, result.outcome, result.message, result.errorType, result.errorWhat,
                  passed ? UTF16String() : result.log);
    // Kept in memory, as the capture has no spool file: the cut output and how much was cut.
    encoder.Text(written.text);
    encoder.Number(written.cutBytes);
    channel_->Send(encoder.Done());
  }

  void OnRunEnd(const Vorn::RunSummary& summary) override {
    Encoder encoder(event_, kRunEnd);
    encoder.Number(summary.unrun.size());
    for (const Vorn::CaseName& name : summary.unrun) encoder.Name(name);
    channel_->Send(encoder.Done());
  }

  void LineEnded() override {
    tee_->StopCapture();
    Encoder encoder(event_, kLineEnded);
    channel_->Send(encoder.Done());
  }

  void Retried(const UTF16String& qualifiedName, const std::vector<CaseAttempt>& attempts,
               bool passed) override {
    Encoder encoder(event_, kRetried);
    encoder.Text(qualifiedName);
    encoder.Byte(passed ? 1 : 0);
    encoder.Number(attempts.size());
    for (const CaseAttempt& attempt : attempts) {
      EncodeAttempt(encoder, attempt.outcome, attempt.message, attempt.errorType, attempt.errorWhat,
                    attempt.log);
    }
    channel_->Send(encoder.Done());
  }

 private:
  RunChannelWriter* channel_;
  OutputTee* tee_;
  // Keeps what a case writes in memory, the head and the tail of a long output.
  OutputCapture capture_{std::string()};
  // Kept from event to event, so that its storage serves again.
  std::string event_;
  // The selected cases of the current run, and how many of its cases ended.
  ReportNames selected_;
  std::size_t ended_ = 0;
  // Whether the last case that ended was a leaf of the selected case ended_ - 1.
  bool inLeaves_ = false;
};

}  // namespace

void EndReturnedFork(const UTF16String& qualifiedName) {
  const std::string said = "vorn-console: a fork of the test process returned from " +
                           tessil::utility::UTF16ToUTF8(qualifiedName) + "; it ends here\n";
  platform::WriteAll(2, said.data(), said.size());
  std::_Exit(kExitWorkerEnded);
}

RunChannelWriter::RunChannelWriter(void* block, std::size_t size)
    : block_(static_cast<RunChannelBlock*>(block)),
      ring_(static_cast<char*>(block) + kRingOffset),
      capacity_(size - kRingOffset),
      written_(block_->written.load(std::memory_order_acquire)) {
  platform::OnForkedChild(&MarkForked);
}

RunChannelWriter::~RunChannelWriter() = default;

bool RunChannelWriter::InFork() { return forked; }

void RunChannelWriter::OnCaseStart(const Vorn::CaseName& name) {
  if (forked) return;
  const std::size_t length = std::min(name.qualifiedName.size(), RunChannelBlock::kNameUnits);
  std::memcpy(block_->name, name.qualifiedName.data(), length * sizeof(char16_t));
  block_->nameLength = static_cast<std::uint32_t>(length);
  block_->started.store(++started_, std::memory_order_release);
}

void RunChannelWriter::OnCaseEnd(const Vorn::CaseResult& result) {
  if (forked) EndReturnedFork(result.name.qualifiedName);
  block_->ended.store(started_, std::memory_order_release);
}

std::unique_ptr<SessionReport> RunChannelWriter::MakeReport(OutputTee& tee) {
  return std::unique_ptr<SessionReport>(new ChannelReport(*this, tee));
}

void RunChannelWriter::SessionEnded(int status, const SessionCounts& counts) {
  if (forked) return;
  block_->sessionStatus = status;
  block_->runTotal = counts.run;
  block_->failedTotal = counts.failed;
  block_->modulesLoaded = counts.modulesLoaded ? 1 : 0;
  block_->sessionEnded.store(1, std::memory_order_release);
}

void RunChannelWriter::NoteRun(const RunPosition& position) {
  if (forked) return;
  block_->positionLine = position.line;
  block_->positionTime = position.time;
  block_->positionShuffledRuns = position.shuffledRuns;
  block_->positionSeed = position.seed.value_or(0);
  block_->positionShuffled = position.seed ? 1 : 0;
  block_->positionStatus = position.status;
  block_->positionRun = position.counts.run;
  block_->positionFailed = position.counts.failed;
}

bool RunChannelWriter::TakeLeft(std::string& bytes) {
  const std::uint64_t size = block_->leftBytes;
  if (size == 0 || size > capacity_) return false;
  bytes.assign(ring_, static_cast<std::size_t>(size));
  return true;
}

void RunChannelWriter::NoteCrash(const char* how) noexcept {
  if (forked || block_->crashed.load(std::memory_order_relaxed) != 0) return;
  std::size_t size = 0;
  while (how[size] != '\0' && size + 1 < RunChannelBlock::kHowBytes) {
    block_->crashHow[size] = how[size];
    ++size;
  }
  block_->crashHow[size] = '\0';
  block_->crashed.store(1, std::memory_order_release);
}

void RunChannelWriter::Send(const std::string& event) { Send(event.data(), event.size()); }

template <std::size_t N>
void RunChannelWriter::SendSmall(const char (&event)[N]) {
  const std::uint64_t end = written_ % capacity_;
  if (forked || N > capacity_ - end ||
      N > capacity_ - (written_ - block_->read.load(std::memory_order_acquire))) {
    Send(event, N);
    return;
  }
  std::memcpy(ring_ + end, event, N);
  written_ += N;
  block_->written.store(written_, std::memory_order_release);
}

void RunChannelWriter::Send(const char* data, std::size_t left) {
  if (forked || left == 0) return;
  // Most events fit in the ring before its end, with room to spare: one copy.
  const std::uint64_t end = written_ % capacity_;
  if (left <= capacity_ - end &&
      left <= capacity_ - (written_ - block_->read.load(std::memory_order_acquire))) {
    std::memcpy(ring_ + end, data, left);
    written_ += left;
    block_->written.store(written_, std::memory_order_release);
    return;
  }
  while (left != 0) {
    const std::uint64_t free =
        capacity_ - (written_ - block_->read.load(std::memory_order_acquire));
    if (free == 0) {
      // Only a full ring waits: the supervisor takes what is there every few milliseconds.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    const std::uint64_t at = written_ % capacity_;
    std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(free, left));
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, capacity_ - at));
    std::memcpy(ring_ + at, data, count);
    data += count;
    left -= count;
    written_ += count;
    block_->written.store(written_, std::memory_order_release);
  }
}

RunChannelReader::RunChannelReader(void* block, std::size_t size)
    : block_(static_cast<RunChannelBlock*>(block)),
      ring_(static_cast<const char*>(block) + kRingOffset),
      capacity_(size - kRingOffset),
      read_(block_->read.load(std::memory_order_acquire)) {}

bool RunChannelReader::Leave(const std::string& bytes) {
  if (bytes.size() >= capacity_) return false;
  // The ring is the supervisor's until the worker starts: the bytes go where its first event
  // would, and the worker writes after them.
  std::memcpy(const_cast<char*>(ring_), bytes.data(), bytes.size());
  block_->leftBytes = bytes.size();
  read_ = bytes.size();
  block_->read.store(read_, std::memory_order_release);
  block_->written.store(read_, std::memory_order_release);
  return true;
}

RunPosition RunChannelReader::Position() const {
  RunPosition position;
  position.line = block_->positionLine;
  position.time = block_->positionTime;
  position.shuffledRuns = block_->positionShuffledRuns;
  if (block_->positionShuffled != 0) position.seed = block_->positionSeed;
  position.status = block_->positionStatus;
  position.counts.run = block_->positionRun;
  position.counts.failed = block_->positionFailed;
  return position;
}

void RunChannelReader::Drain(JUnitReport* report) {
  const std::uint64_t written = block_->written.load(std::memory_order_acquire);
  while (read_ != written) {
    const std::uint64_t at = read_ % capacity_;
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(written - read_, capacity_ - at));
    if (report != nullptr) Take(ring_ + at, count, *report);
    read_ += count;
    // The worker may write over what was read only now.
    block_->read.store(read_, std::memory_order_release);
  }
}

void RunChannelReader::Take(const char* data, std::size_t count, JUnitReport& report) {
  if (!pending_.empty()) {
    // First the event an earlier piece began: its size, then the rest of it.
    std::size_t want = pending_.size() < 4 ? 4 - pending_.size() : 0;
    std::size_t take = std::min(want, count);
    pending_.append(data, take);
    data += take;
    count -= take;
    if (pending_.size() >= 4) {
      std::uint32_t size = 0;
      std::memcpy(&size, pending_.data(), 4);
      // A long event (the names of a run) grows its room once.
      if (size > pending_.capacity() && size <= kLongestTable + 4096) pending_.reserve(size);
      want = size > pending_.size() ? size - pending_.size() : 0;
      take = std::min(want, count);
      pending_.append(data, take);
      data += take;
      count -= take;
    }
    pending_.erase(0, ApplyEvents(pending_.data(), pending_.size(), report));
  }
  // The whole events of the piece are taken where they are; what is left of it waits.
  if (pending_.empty()) {
    const std::size_t took = ApplyEvents(data, count, report);
    data += took;
    count -= took;
  }
  pending_.append(data, count);
}

std::size_t RunChannelReader::ApplyEvents(const char* data, std::size_t count,
                                          JUnitReport& report) {
  std::size_t at = 0;
  while (count - at >= 4) {
    std::uint32_t size = 0;
    std::memcpy(&size, data + at, 4);
    if (size < 5 || count - at < size) break;
    if (size == kCasePassedSize && data[at + 4] == static_cast<char>(kCasePassed)) {
      // The common event, taken at once.
      std::uint64_t duration = 0;
      std::memcpy(&duration, data + at + 5, 8);
      report.AddNextPassed(std::chrono::nanoseconds(static_cast<std::int64_t>(duration)));
    } else {
      Apply(data + at + 4, size - 4, report);
    }
    at += size;
  }
  return at;
}

void RunChannelReader::Apply(const char* data, std::size_t size, JUnitReport& report) {
  Decoder decoder(data, size);
  switch (decoder.Byte()) {
    case kRunStart: {
      const UTF16String selection = decoder.Wide();
      const bool shuffled = decoder.Byte() != 0;
      const std::uint64_t seed = decoder.Number();
      report.StartRun(selection, decoder.Table(),
                      shuffled ? std::optional<std::uint64_t>(seed) : std::nullopt);
      break;
    }
    case kCaseEnd: {
      Vorn::CaseResult result;
      result.name = decoder.Name();
      result.duration = std::chrono::nanoseconds(static_cast<std::int64_t>(decoder.Number()));
      const CaseAttempt attempt = DecodeAttempt(decoder);
      result.outcome = attempt.outcome;
      result.message = attempt.message;
      result.errorType = attempt.errorType;
      result.errorWhat = attempt.errorWhat;
      result.log = attempt.log;
      ReportOutput output;
      output.text = decoder.Wide();
      output.cutBytes = decoder.Number();
      output.units = output.text.size();
      report.StartCase(result.name.qualifiedName);
      report.AddCase(result, output.text.empty() ? nullptr : &output);
      break;
    }
    case kRunResumed:
      report.ResumeRun(static_cast<std::size_t>(decoder.Number()));
      break;
    case kCasePassed:
      report.StartCase();
      report.AddPassed(std::chrono::nanoseconds(static_cast<std::int64_t>(decoder.Number())));
      break;
    case kRunEnd:
      report.EndRun(decoder.Names());
      break;
    case kLineEnded:
      report.LineEnded();
      break;
    case kRetried: {
      const UTF16String name = decoder.Wide();
      const bool passed = decoder.Byte() != 0;
      const std::uint64_t count = decoder.Number();
      // Each attempt takes more than a byte: a count beyond the event's size is no count.
      std::vector<CaseAttempt> attempts(count <= size ? static_cast<std::size_t>(count) : 0);
      for (CaseAttempt& attempt : attempts) attempt = DecodeAttempt(decoder);
      report.Retried(name, attempts, passed);
      break;
    }
    default:
      break;
  }
}

std::uint64_t RunChannelReader::Started() const {
  return block_->started.load(std::memory_order_acquire);
}

bool RunChannelReader::InCase() const {
  return block_->started.load(std::memory_order_acquire) !=
         block_->ended.load(std::memory_order_acquire);
}

UTF16String RunChannelReader::Running() const {
  const std::size_t length = std::min<std::size_t>(block_->nameLength, RunChannelBlock::kNameUnits);
  return UTF16String(block_->name, block_->name + length);
}

bool RunChannelReader::SessionEnded(int& status, SessionCounts& counts) const {
  if (block_->sessionEnded.load(std::memory_order_acquire) == 0) return false;
  status = block_->sessionStatus;
  counts.run = block_->runTotal;
  counts.failed = block_->failedTotal;
  counts.modulesLoaded = block_->modulesLoaded != 0;
  return true;
}

bool RunChannelReader::Crashed(std::string& how) const {
  if (block_->crashed.load(std::memory_order_acquire) == 0) return false;
  std::size_t size = 0;
  while (size < RunChannelBlock::kHowBytes && block_->crashHow[size] != '\0') ++size;
  how.assign(block_->crashHow, size);
  return true;
}

}  // namespace vorn_console
