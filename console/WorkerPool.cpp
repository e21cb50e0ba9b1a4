// The helpers of a run line, the chunks dealt to them, and the replay of what they sent.
#include "WorkerPool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <ios>
#include <optional>
#include <streambuf>
#include <string_view>
#include <unordered_map>

#include <ConsolePlatform/ChildProcess.h>
#include <ConsolePlatform/Terminal.h>

#include <Vorn/TestDriver.h>
#include <Vorn/TestMacros.h>
#include <Vorn/TestTags.h>
#include <tessil/UTF16Stream.h>
#include <tessil/UTF16String.h>
#include "RunChannel.h"

namespace vorn_console {
namespace {

// Hashes a qualified name.
struct NameHash {
  std::size_t operator()(const UTF16String& name) const {
    return std::hash<std::u16string_view>()(std::u16string_view(name.data(), name.size()));
  }
};

template <typename Value>
using NameMap = std::unordered_map<UTF16String, Value, NameHash>;

// How a case of the run stands.
enum State : unsigned char { kWaiting, kDealt, kSent, kHere, kAlone };

// The kinds of messages between the pool and a helper. Each is its size (4 bytes, itself
// included), its kind, then its fields.
enum Kind : unsigned char {
  kChunk = 1,  // to a helper: the cases to run, the first's index and the end's
  kCase,       // from a helper: one case, as it ended
  kHereCase,   // from a helper: a case it cannot give back, to be run by the worker
  kChunkDone,  // from a helper: it ran its chunk
  kAloneCase,  // from a helper: a case that must run alone, to be run by the worker by itself
  kNames,      // to a helper, or from the forked first: the run's cases' qualified names, in order
  kSpawn,      // to the first helper: fork the others
  kReady,      // from a helper started as a new program: it loaded and installed
};

// Flags of a kCase message.
enum : unsigned char { kRedirected = 1, kFormatChanged = 2 };

// How many chunks a helper holds at once: the next is there when it ends one.
constexpr std::size_t kChunksAhead = 2;
// A chunk is the cases left over twice the helpers, but no less than the run's cases over this
// many times the helpers: the end of a run is dealt finely, and a helper runs few chunks, each a
// run request of its own that walks the tree.
constexpr std::size_t kFinest = 8;
// A run of at least this many cases first runs its cases in the worker, until they took
// kSampledTime or kSampledCases were run: the helpers take the rest only when those took at least
// kWorthDealing each on average. Where each case takes less, dealing and replaying would cost the
// worker more than the cases; a shorter run is dealt at once.
constexpr std::size_t kSampledRuns = 1000;
constexpr std::chrono::microseconds kSampledTime(1000);
constexpr std::size_t kSampledCases = 64;
constexpr std::chrono::microseconds kWorthDealing(20);

// Where helpers start as new programs, a run is dealt only when its sampled cases promise the
// rest to take at least this long in the worker for each helper started: starting a helper and
// loading the modules in it takes tens of milliseconds (a good hundred under Wine), and starting
// it holds the worker up.
constexpr std::chrono::milliseconds kWorthStarting(100);

// The environment variable that tells a helper started as a new program its ends of the pipes.
const char kHelperVariable[] = "VORN_CONSOLE_HELPER_PIPES";

// How many cases the worker replays between two looks at what the helpers sent, when it has the
// next one already.
constexpr std::size_t kLookEvery = 64;

class Writer {
 public:
  explicit Writer(std::string& out, Kind kind) : out_(&out) {
    out.assign(4, '\0');
    out.push_back(static_cast<char>(kind));
  }
  void Byte(unsigned value) { out_->push_back(static_cast<char>(value)); }
  void Number(std::uint64_t value) { out_->append(reinterpret_cast<const char*>(&value), 8); }
  void Text(const char16_t* text, std::size_t size) {
    Number(size);
    out_->append(reinterpret_cast<const char*>(text), size * sizeof(char16_t));
  }
  void Text(const UTF16String& text) { Text(text.data(), text.size()); }
  void Text(const std::string& text) {
    Number(text.size());
    out_->append(text);
  }
  void Done() {
    const auto size = static_cast<std::uint32_t>(out_->size());
    std::memcpy(&(*out_)[0], &size, 4);
  }

 private:
  std::string* out_;
};

class Reader {
 public:
  Reader(const char* data, std::size_t size) : at_(data), end_(data + size) {}
  unsigned Byte() { return at_ < end_ ? static_cast<unsigned char>(*at_++) : 0; }
  std::uint64_t Number() {
    std::uint64_t value = 0;
    if (end_ - at_ >= 8) {
      std::memcpy(&value, at_, 8);
      at_ += 8;
    } else {
      at_ = end_;
    }
    return value;
  }
  UTF16String Wide() {
    const std::size_t size = Bounded(Number(), sizeof(char16_t));
    UTF16String text(size, u'\0');
    if (size != 0) std::memcpy(&text[0], at_, size * sizeof(char16_t));
    at_ += size * sizeof(char16_t);
    return text;
  }
  std::string Narrow() {
    const std::size_t size = Bounded(Number(), 1);
    std::string text(at_, size);
    at_ += size;
    return text;
  }

 private:
  std::size_t Bounded(std::uint64_t count, std::size_t size) const {
    const auto left = static_cast<std::uint64_t>(end_ - at_) / size;
    return static_cast<std::size_t>(std::min(count, left));
  }
  const char* at_;
  const char* end_;
};

// Returns the size of the message that starts at inbox[at] once all of it has come, else 0.
std::uint32_t WholeMessage(const std::string& inbox, std::size_t at) {
  if (inbox.size() - at < 5) return 0;
  std::uint32_t size = 0;
  std::memcpy(&size, inbox.data() + at, 4);
  return size >= 5 && inbox.size() - at >= size ? size : 0;
}

// Forms the message that tells the run's cases by their qualified names, in the run's order.
std::string NamesMessage(const std::vector<Vorn::CaseName>& names) {
  std::string message;
  Writer writer(message, kNames);
  writer.Number(names.size());
  for (const Vorn::CaseName& name : names) writer.Text(name.qualifiedName);
  writer.Done();
  return message;
}

// Writes the message whole to the other side of process; false when it is gone.
bool SendAll(const platform::HelperProcess& process, const std::string& message) {
  return process.Send(message.data(), message.size());
}

// The trace stream of a helper: keeps what is written in memory.
class KeptText : public std::basic_streambuf<char16_t> {
 public:
  UTF16String text;

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof()))
      text.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char16_t* data, std::streamsize count) override {
    text.append(data, static_cast<std::size_t>(count));
    return count;
  }
};

// A buffer that drops what is written: a replayed body that gave the stream another buffer
// leaves this one, which the runner replaces with its own.
class Dropped : public std::basic_streambuf<char16_t> {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char16_t*, std::streamsize count) override { return count; }
};

// What a helper hears of the cases it runs: the start of each and how it ended, with what its
// body wrote to the trace stream.
class HelperListener : public Vorn::TestListener, public Vorn::BodyRunner {
 public:
  HelperListener(const platform::HelperProcess& out, KeptText& kept,
                 tessil::UTF16OutputStream& stream, const tessil::UTF16OutputStream& pristine)
      : out_(&out), kept_(&kept), stream_(&stream), pristine_(&pristine) {}

  void Chunk(NameMap<std::uint32_t> indexes) {
    indexes_ = std::move(indexes);
    current_ = nullptr;
  }

  void OnCaseStart(const Vorn::CaseName& name) override {
    const auto found = indexes_.find(name.qualifiedName);
    if (found == indexes_.end()) return;
    // A case with subcases starts again for each leaf: its first start counts.
    if (current_ == &*found) return;
    current_ = &*found;
    start_ = kept_->text.size();
    // Each body meets the stream as the run line found it.
    stream_->copyfmt(*pristine_);
    stream_->clear();
  }

  // Runs the body, but for a case that must run alone: the worker runs that one by itself.
  void RunBody(Vorn::TestCaseBase& testCase, const Vorn::CaseName&,
               Vorn::TestContext& context) override {
    if (Vorn::TestTags::IsSerial(Vorn::TestTags::Of(testCase))) {
      alone_ = true;
      return;
    }
    testCase.Execute(context);
  }

  void OnCaseEnd(const Vorn::CaseResult& result) override {
    if (platform::ProcessNumber() != helper_) EndReturnedFork(result.name.qualifiedName);
    if (current_ == nullptr) return;
    if (alone_) {
      alone_ = false;
      const std::uint32_t index = current_->second;
      indexes_.erase(current_->first);
      current_ = nullptr;
      kept_->text.clear();
      Send(kAloneCase, index);
      return;
    }
    // A case with subcases ends leaf by leaf, each named after its leaf: the worker runs it.
    const bool leaf = result.name.qualifiedName != current_->first;
    const std::uint32_t index = current_->second;
    indexes_.erase(current_->first);
    current_ = nullptr;
    if (leaf) {
      Send(kHereCase, index);
      kept_->text.clear();
      return;
    }
    Writer writer(message_, kCase);
    writer.Number(index);
    writer.Byte(static_cast<unsigned>(result.outcome));
    writer.Byte(static_cast<unsigned>(result.errorKind));
    const bool changed =
        stream_->rdstate() != std::ios_base::goodbit || stream_->flags() != pristine_->flags() ||
        stream_->width() != pristine_->width() || stream_->precision() != pristine_->precision() ||
        stream_->fill() != pristine_->fill();
    writer.Byte((result.streamRedirected ? kRedirected : 0) | (changed ? kFormatChanged : 0));
    writer.Number(result.elapsedTicks);
    writer.Number(static_cast<std::uint64_t>(result.duration.count()));
    writer.Text(result.errorType);
    writer.Text(result.errorWhat);
    writer.Text(result.outcome == Vorn::CaseOutcome::kSkipped ? result.message : UTF16String());
    const std::size_t start = std::min(start_, kept_->text.size());
    writer.Text(kept_->text.data() + start, kept_->text.size() - start);
    if (changed) {
      writer.Number(static_cast<std::uint64_t>(stream_->rdstate()));
      writer.Number(static_cast<std::uint64_t>(stream_->flags()));
      writer.Number(static_cast<std::uint64_t>(stream_->width()));
      writer.Number(static_cast<std::uint64_t>(stream_->precision()));
      writer.Number(static_cast<std::uint64_t>(stream_->fill()));
    }
    writer.Done();
    kept_->text.clear();
    if (!SendAll(*out_, message_)) std::_Exit(0);
  }

  // Sends the cases of the chunk that did not run here as cases for the worker.
  void Rest() {
    for (const auto& left : indexes_) Send(kHereCase, left.second);
    indexes_.clear();
  }

  void Send(Kind kind, std::uint32_t index) {
    Writer writer(message_, kind);
    writer.Number(index);
    writer.Done();
    if (!SendAll(*out_, message_)) std::_Exit(0);
  }

 private:
  const platform::HelperProcess* out_;
  long helper_ = platform::ProcessNumber();
  KeptText* kept_;
  tessil::UTF16OutputStream* stream_;
  const tessil::UTF16OutputStream* pristine_;
  NameMap<std::uint32_t> indexes_;
  const std::pair<const UTF16String, std::uint32_t>* current_ = nullptr;
  std::size_t start_ = 0;
  bool alone_ = false;
  std::string message_;
};

}  // namespace

struct WorkerPool::Sent {
  Vorn::CaseOutcome outcome = Vorn::CaseOutcome::kPassed;
  Vorn::ErrorKind errorKind = Vorn::ErrorKind::kNone;
  unsigned flags = 0;
  std::uint64_t ticks = 0;
  std::uint64_t duration = 0;
  std::string errorType;
  std::string errorWhat;
  UTF16String skipReason;
  UTF16String output;
  std::uint64_t state = 0;
  std::uint64_t format = 0;
  std::uint64_t width = 0;
  std::uint64_t precision = 0;
  std::uint64_t fill = 0;
};

struct WorkerPool::Helper {
  platform::HelperProcess process;
  std::string inbox;
  // The chunks dealt to it that it has not ended, each its first case and its end.
  std::deque<std::pair<std::size_t, std::size_t>> dealt;
  std::size_t chunks = 0;
  bool ended = false;
  // A forked helper is ready at once; one started as a new program once it said so. The worker
  // runs the cases that come while no helper is ready itself.
  bool ready = true;
};

WorkerPool::WorkerPool(std::size_t helpers, std::vector<std::string> commandLine)
    : count_(helpers), commandLine_(std::move(commandLine)) {}

WorkerPool::~WorkerPool() { Stop(); }

bool WorkerPool::Start() {
  Stop();
  started_ = count_ != 0;
  return started_;
}

bool WorkerPool::MakeHelpers() {
  std::string error;
  const bool forked = platform::CanForkHelpers();
  for (std::size_t i = 0; i < making_; ++i) {
    std::unique_ptr<Helper> helper(new Helper);
    // Where nothing can be forked, the helpers and their pipes are made once the run is dealt.
    if (forked && !helper->process.Open(error)) break;
    helpers_.push_back(std::move(helper));
  }
  if (helpers_.empty()) return false;
  if (!forked) return true;
  // The worker forks one helper, which forks the others, so that the worker goes on at once.
  std::vector<platform::HelperProcess*> everyone;
  for (const auto& helper : helpers_) everyone.push_back(&helper->process);
  // What the cases wrote through the C streams goes out once, not again from a helper.
  std::fflush(nullptr);
  switch (helpers_.front()->process.Fork(everyone, true, error)) {
    case platform::HelperProcess::Role::kHelper: {
      // The worker's run, in whose case the fork came, goes on without this process. Its names
      // are found here, so that the worker gathers none for a run it does not deal: they go to
      // the worker, and the other helpers are forked with them.
      // Nothing may leave for the worker's frames here: the helper would go on with its run.
      try {
        const std::vector<Vorn::CaseName> names =
            Vorn::TestDriver::Instance()->ForgetRequestInFork();
        served_.clear();
        for (const Vorn::CaseName& name : names) served_.push_back(name.qualifiedName);
        if (!SendAll(helpers_.front()->process, NamesMessage(names))) std::_Exit(0);
      } catch (...) {
        std::_Exit(0);
      }
      Serve(helpers_.front()->process);
    }
    case platform::HelperProcess::Role::kFailed:
      helpers_.clear();
      return false;
    case platform::HelperProcess::Role::kParent:
      break;
  }
  for (std::size_t i = 1; i < helpers_.size(); ++i) helpers_[i]->process.CloseHelperEnds();
  return true;
}

void WorkerPool::Spawn() {
  std::vector<platform::HelperProcess*> everyone;
  for (const auto& helper : helpers_) everyone.push_back(&helper->process);
  for (std::size_t i = 1; i < helpers_.size(); ++i) {
    std::string error;
    // A helper that cannot be forked has its ends closed: the worker finds it ended.
    if (helpers_[i]->process.Fork(everyone, false, error) ==
        platform::HelperProcess::Role::kHelper) {
      Serve(helpers_[i]->process);
    }
    helpers_[i]->process.CloseHelperEnds();
  }
}

void WorkerPool::Launch() {
  std::string program = platform::ExecutablePath();
  if (program.empty() && !commandLine_.empty()) program = commandLine_.front();
  for (const auto& helper : helpers_) {
    std::string error;
    helper->ready = false;
    // A helper that cannot be started (Wine now and then fails to start one) is ended from the
    // first: its cases run elsewhere.
    if (!helper->process.Open(error) ||
        !helper->process.Launch(program, commandLine_, kHelperVariable, error)) {
      helper->ended = true;
    }
  }
}

bool StartedHelper::Adopt() { return process_.Adopt(kHelperVariable); }

void StartedHelper::Serve() {
  std::string ready;
  Writer(ready, kReady).Done();
  if (!SendAll(process_, ready)) std::_Exit(0);
  WorkerPool pool(0, {});
  pool.Serve(process_);
}

void WorkerPool::EndHelpers() {
  // Killed all at once, so that they end side by side, then waited for.
  for (const auto& helper : helpers_) helper->process.Kill();
  helpers_.clear();
}

void WorkerPool::Stop() {
  EndHelpers();
  started_ = false;
  active_ = false;
  names_.clear();
  sent_.clear();
  state_.clear();
}

void WorkerPool::OnRunStart(const Vorn::RunStart& start) {
  active_ = false;
  checkFirst_ = false;
  // Each run of a line that may have helpers forks its own.
  if (!started_ || !helpers_.empty()) return;
  // A forked helper finds the run's names itself: a run that is not dealt gathers none.
  names_.clear();
  size_ = platform::CanForkHelpers() ? start.SelectedCount()
                                     : (names_ = start.SelectedCaseNames()).size();
  if (size_ < 2) return;
  // A run that finishes one an earlier test process began (--keep-going) runs the cases after
  // the one that ended it.
  const std::optional<std::size_t> resumedAt = start.ResumedAt();
  dealt_ = resumedAt ? std::min(*resumedAt + 1, size_) : 0;
  replayed_ = dealt_;
  active_ = true;
  sampled_ = 0;
  sampledTime_ = std::chrono::nanoseconds(0);
  making_ = count_;
  // Where helpers start as new programs, every run is sampled: only slow cases pay for them.
  sampling_ = size_ >= kSampledRuns || !platform::CanForkHelpers();
  // The helpers are made as the first case they take starts: a run that ends first, or whose
  // first cases are too fast to be worth dealing, makes none.
  dealNext_ = !sampling_;
}

void WorkerPool::OnCaseStart(const Vorn::CaseName& name) {
  // Heard before the listeners that start the case's clocks: making the helpers is timed as no
  // case's. Where the names are known, a case the run did not tell next waits for RunBody.
  if (!dealNext_ || !active_ || replayed_ >= size_ ||
      (!names_.empty() && names_[replayed_].qualifiedName != name.qualifiedName)) {
    return;
  }
  DealNext();
}

void WorkerPool::DealNext() {
  dealNext_ = false;
  try {
    DealFrom(replayed_);
  } catch (...) {
    active_ = false;
    EndHelpers();
  }
  // The first case dealt tells whether the helpers found the run's names.
  checkFirst_ = active_;
}

void WorkerPool::DealFrom(std::size_t first) {
  const bool forked = platform::CanForkHelpers();
  if (!MakeHelpers() || (forked && !TakeNames(*helpers_.front()))) {
    active_ = false;
    EndHelpers();
    return;
  }
  // Helpers tell the cases by name: a run that meets one name twice runs here.
  NameMap<std::size_t> seen;
  for (std::size_t i = first; i < names_.size(); ++i) {
    if (!seen.emplace(names_[i].qualifiedName, i).second) {
      active_ = false;
      EndHelpers();
      return;
    }
  }
  sent_.clear();
  sent_.resize(size_);
  state_.assign(size_, kWaiting);
  dealt_ = first;
  std::fill(state_.begin(), state_.begin() + static_cast<std::ptrdiff_t>(first), kHere);
  if (forked) {
    std::string spawn;
    Writer(spawn, kSpawn).Done();
    if (!SendAll(helpers_.front()->process, spawn)) helpers_.front()->ended = true;
  } else {
    Launch();
    // The helpers wait for the names, so that these writes end; every later message is small.
    const std::string message = NamesMessage(names_);
    for (const auto& helper : helpers_) {
      if (!helper->ended && !SendAll(helper->process, message)) helper->ended = true;
    }
  }
  for (std::size_t round = 0; round < kChunksAhead; ++round) {
    for (const auto& helper : helpers_) Deal(*helper);
  }
}

bool WorkerPool::TakeNames(Helper& helper) {
  char buffer[1 << 16];
  while (true) {
    if (const std::uint32_t size = WholeMessage(helper.inbox, 0)) {
      if (static_cast<unsigned char>(helper.inbox[4]) != kNames) return false;
      Reader reader(helper.inbox.data() + 5, size - 5);
      // Names that are not the run's count are not the run's cases.
      if (reader.Number() != size_) return false;
      names_.resize(size_);
      for (Vorn::CaseName& name : names_) name.qualifiedName = reader.Wide();
      helper.inbox.erase(0, size);
      return true;
    }
    const long got = platform::ReadSome(helper.process.In(), buffer, sizeof buffer);
    if (got <= 0) return false;
    helper.inbox.append(buffer, static_cast<std::size_t>(got));
  }
}

void WorkerPool::OnRunEnd(const Vorn::RunSummary&) { active_ = false; }

void WorkerPool::Sampled(std::chrono::nanoseconds took) noexcept {
  ++sampled_;
  sampledTime_ += took;
  if (sampledTime_ < kSampledTime && sampled_ < kSampledCases) return;
  sampling_ = false;
  try {
    if (!platform::CanForkHelpers()) {
      // As many helpers as the rest pays for.
      const auto rest = sampledTime_ * (size_ - replayed_) / sampled_;
      making_ = std::min<std::size_t>(count_, static_cast<std::size_t>(rest / kWorthStarting));
    }
    if (sampledTime_ >= kWorthDealing * sampled_ && making_ != 0) {
      // Dealt when the next case comes, so that starting the helpers is not timed as this one's.
      dealNext_ = true;
      return;
    }
  } catch (...) {
  }
  // The rest runs here, and no helper is made.
  active_ = false;
}

void WorkerPool::Deal(Helper& helper) {
  if (paused_ || helper.ended || !helper.ready || dealt_ == size_) return;
  const std::size_t left = size_ - dealt_;
  const std::size_t finest = std::max<std::size_t>(1, size_ / (kFinest * helpers_.size()));
  const std::size_t size = std::min(left, std::max(finest, left / (2 * helpers_.size())));
  std::string message;
  Writer writer(message, kChunk);
  writer.Number(dealt_);
  writer.Number(dealt_ + size);
  writer.Done();
  std::fill(state_.begin() + static_cast<std::ptrdiff_t>(dealt_),
            state_.begin() + static_cast<std::ptrdiff_t>(dealt_ + size), kDealt);
  helper.dealt.emplace_back(dealt_, dealt_ + size);
  dealt_ += size;
  ++helper.chunks;
  if (!SendAll(helper.process, message)) Lose(helper);
}

void WorkerPool::Lose(Helper& helper) {
  helper.ended = true;
  for (const auto& chunk : helper.dealt) {
    for (std::size_t index = chunk.first; index < chunk.second; ++index) {
      if (state_[index] == kDealt) state_[index] = kHere;
    }
  }
  helper.dealt.clear();
}

void WorkerPool::Pump(int timeoutMs) {
  std::vector<const platform::HelperProcess*> processes;
  std::vector<Helper*> listened;
  for (const auto& helper : helpers_) {
    if (helper->ended) continue;
    processes.push_back(&helper->process);
    listened.push_back(helper.get());
  }
  std::vector<bool> ready;
  if (processes.empty() || !platform::WaitReadable(processes, timeoutMs, ready)) return;
  char buffer[1 << 16];
  for (std::size_t i = 0; i < processes.size(); ++i) {
    if (!ready[i]) continue;
    Helper& helper = *listened[i];
    const long got = platform::ReadSome(processes[i]->In(), buffer, sizeof buffer);
    if (got <= 0) {
      // The helper ended, as in a crash: the worker runs what it did not send.
      Lose(helper);
      continue;
    }
    helper.inbox.append(buffer, static_cast<std::size_t>(got));
    Take(helper);
  }
}

void WorkerPool::Take(Helper& helper) {
  std::size_t at = 0;
  while (const std::uint32_t size = WholeMessage(helper.inbox, at)) {
    Reader reader(helper.inbox.data() + at + 5, size - 5);
    const auto kind = static_cast<unsigned char>(helper.inbox[at + 4]);
    at += size;
    if (kind == kChunkDone) {
      --helper.chunks;
      if (!helper.dealt.empty()) helper.dealt.pop_front();
      Deal(helper);
      continue;
    }
    if (kind == kReady) {
      helper.ready = true;
      for (std::size_t round = 0; round < kChunksAhead; ++round) Deal(helper);
      continue;
    }
    const std::uint64_t index = reader.Number();
    if (index >= state_.size() || state_[index] != kDealt) continue;
    if (kind == kHereCase || kind == kAloneCase) {
      state_[index] = kind == kHereCase ? kHere : kAlone;
      continue;
    }
    std::unique_ptr<Sent> sent(new Sent);
    sent->outcome = static_cast<Vorn::CaseOutcome>(reader.Byte());
    sent->errorKind = static_cast<Vorn::ErrorKind>(reader.Byte());
    sent->flags = reader.Byte();
    sent->ticks = reader.Number();
    sent->duration = reader.Number();
    sent->errorType = reader.Narrow();
    sent->errorWhat = reader.Narrow();
    sent->skipReason = reader.Wide();
    sent->output = reader.Wide();
    if ((sent->flags & kFormatChanged) != 0) {
      sent->state = reader.Number();
      sent->format = reader.Number();
      sent->width = reader.Number();
      sent->precision = reader.Number();
      sent->fill = reader.Number();
    }
    sent_[index] = std::move(sent);
    state_[index] = kSent;
  }
  helper.inbox.erase(0, at);
}

void WorkerPool::RunBody(Vorn::TestCaseBase& testCase, const Vorn::CaseName& name,
                         Vorn::TestContext& context) {
  took_ = false;
  // A case whose start the pool did not hear is dealt here.
  if (dealNext_ && active_ && replayed_ < size_ &&
      (names_.empty() || names_[replayed_].qualifiedName == name.qualifiedName)) {
    DealNext();
  }
  if (checkFirst_) {
    checkFirst_ = false;
    if (active_ && (replayed_ >= size_ || names_[replayed_].qualifiedName != name.qualifiedName)) {
      // The helpers found other names than the run's: what is left runs here.
      active_ = false;
      EndHelpers();
    }
  }
  if (active_ && (replayed_ >= size_ ||
                  (!names_.empty() && names_[replayed_].qualifiedName != name.qualifiedName))) {
    // The run left the order it told: what is left runs here.
    active_ = false;
  }
  if (!active_) {
    testCase.Execute(context);
    return;
  }
  const std::size_t index = replayed_++;
  if (sampling_) {
    struct Sample {
      WorkerPool* pool;
      std::chrono::steady_clock::time_point start;
      ~Sample() { pool->Sampled(std::chrono::steady_clock::now() - start); }
    } sample{this, std::chrono::steady_clock::now()};
    testCase.Execute(context);
    return;
  }
  if (state_[index] < kSent || index % kLookEvery == 0) Pump(0);
  if (state_[index] == kWaiting && dealt_ == index &&
      std::none_of(helpers_.begin(), helpers_.end(), [](const std::unique_ptr<Helper>& helper) {
        return helper->ready && !helper->ended;
      })) {
    // No helper is ready to take the case yet: the worker runs it rather than wait.
    dealt_ = index + 1;
    state_[index] = kHere;
  }
  while (state_[index] == kDealt || state_[index] == kWaiting) {
    if (state_[index] == kWaiting &&
        std::all_of(helpers_.begin(), helpers_.end(),
                    [](const std::unique_ptr<Helper>& helper) { return helper->ended; })) {
      state_[index] = kHere;
      break;
    }
    Pump(-1);
  }
  if (state_[index] == kAlone) {
    // No helper runs a case while it runs: the dealing waits until they are all done.
    paused_ = true;
    while (std::any_of(helpers_.begin(), helpers_.end(), [](const std::unique_ptr<Helper>& helper) {
      return !helper->ended && helper->chunks != 0;
    })) {
      Pump(-1);
    }
    paused_ = false;
    struct Resume {
      WorkerPool* pool;
      ~Resume() {
        for (std::size_t round = 0; round < kChunksAhead; ++round) {
          for (const auto& helper : pool->helpers_) {
            if (helper->chunks < kChunksAhead) pool->Deal(*helper);
          }
        }
      }
    } resume{this};
    testCase.Execute(context);
    return;
  }
  if (state_[index] == kHere) {
    testCase.Execute(context);
    return;
  }
  const std::unique_ptr<Sent> sent = std::move(sent_[index]);
  tessil::UTF16OutputStream& out = context.TraceOut();
  if (!sent->output.empty()) {
    out.write(sent->output.data(), static_cast<std::streamsize>(sent->output.size()));
  }
  if ((sent->flags & kFormatChanged) != 0) {
    out.flags(static_cast<std::ios_base::fmtflags>(sent->format));
    out.width(static_cast<std::streamsize>(sent->width));
    out.precision(static_cast<std::streamsize>(sent->precision));
    out.fill(static_cast<char16_t>(sent->fill));
    out.setstate(static_cast<std::ios_base::iostate>(sent->state));
  }
  if ((sent->flags & kRedirected) != 0) {
    static Dropped dropped;
    out.rdbuf(&dropped);
  }
  took_ = true;
  ticks_ = sent->ticks;
  duration_ = std::chrono::nanoseconds(static_cast<std::int64_t>(sent->duration));
  switch (sent->outcome) {
    case Vorn::CaseOutcome::kPassed:
      return;
    case Vorn::CaseOutcome::kSkipped:
      Vorn::detail::SkipCase(tessil::utility::UTF16ToUTF8(sent->skipReason).c_str());
      return;
    case Vorn::CaseOutcome::kFailed:
    case Vorn::CaseOutcome::kError:
      break;
  }
  throw Vorn::ReplayedThrow{
      Vorn::ExceptionDescription{sent->errorKind, sent->errorType, sent->errorWhat}};
}

bool WorkerPool::Took(std::uint64_t& ticks, std::chrono::nanoseconds& duration) {
  if (!took_) return false;
  took_ = false;
  ticks = ticks_;
  duration = duration_;
  return true;
}

void WorkerPool::Serve(const platform::HelperProcess& process) try {
  Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
  driver->SetBodyRunner(nullptr);
  driver->SetShuffle(std::nullopt);
  KeptText kept;
  tessil::UTF16OutputStream stream(&kept);
  tessil::UTF16OutputStream pristine(nullptr);
  stream.imbue(tessil::UTF16Locale());
  pristine.imbue(tessil::UTF16Locale());
  driver->Context().SetTraceOut(stream);
  HelperListener listener(process, kept, stream, pristine);
  driver->SetBodyRunner(&listener);
  std::vector<UTF16String>& run = served_;
  std::string inbox;
  std::string done;
  Writer(done, kChunkDone).Done();
  char buffer[1 << 16];
  while (true) {
    const long got = platform::ReadSome(process.In(), buffer, sizeof buffer);
    if (got <= 0) std::_Exit(0);
    inbox.append(buffer, static_cast<std::size_t>(got));
    std::size_t at = 0;
    while (const std::uint32_t size = WholeMessage(inbox, at)) {
      Reader reader(inbox.data() + at + 5, size - 5);
      at += size;
      if (static_cast<unsigned char>(inbox[at - size + 4]) == kSpawn) {
        Spawn();
        continue;
      }
      if (static_cast<unsigned char>(inbox[at - size + 4]) == kNames) {
        run.resize(static_cast<std::size_t>(reader.Number()));
        for (UTF16String& name : run) name = reader.Wide();
        continue;
      }
      const std::size_t first = std::min<std::size_t>(reader.Number(), run.size());
      const std::size_t end =
          std::min<std::size_t>(std::max<std::size_t>(first, reader.Number()), run.size());
      std::vector<UTF16String> names(run.begin() + static_cast<std::ptrdiff_t>(first),
                                     run.begin() + static_cast<std::ptrdiff_t>(end));
      NameMap<std::uint32_t> indexes;
      for (std::size_t i = first; i < end; ++i) {
        indexes.emplace(run[i], static_cast<std::uint32_t>(i));
      }
      listener.Chunk(std::move(indexes));
      try {
        if (!names.empty()) driver->RunCases(names, {&listener});
      } catch (...) {
      }
      listener.Rest();
      if (!SendAll(process, done)) std::_Exit(0);
    }
    inbox.erase(0, at);
  }
} catch (...) {
  // Nothing may leave a helper for the frames of the process it was forked from.
  std::_Exit(0);
}

}  // namespace vorn_console
