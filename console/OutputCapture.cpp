// Keeping a case's output: head, tail and the size of the cut between them.
#include "OutputCapture.h"

#include <algorithm>
#include <utility>

namespace vorn_console {
namespace {

// Keeps the beginning and the end of one output at a time and measures what falls between. Add
// fills the head first; once that is full, units go to AddToTail, whose ring pushes out its oldest
// ones and adds their UTF-8 size to cutBytes_. Long outputs go to the spool, which stays open from
// one output to the next, so Start resets the counters but not the file. Stop hands over head and
// tail joined, in memory or as one stretch of the spool.
constexpr std::size_t kHead = ReportOutput::kHeadUnits;
constexpr std::size_t kTail = ReportOutput::kTailUnits;
// The head goes to the spool in pieces of this many units.
constexpr std::size_t kSpillUnits = 64 * 1024;

// The bytes the unit takes in UTF-8 (a surrogate pair's four, two a unit).
std::uint64_t UTF8Bytes(char16_t unit) {
  if (unit < 0x80) return 1;
  if (unit < 0x800 || (unit >= 0xD800 && unit <= 0xDFFF)) return 2;
  return 3;
}

std::uint64_t UTF8Bytes(const char16_t* units, std::size_t count) {
  std::uint64_t bytes = 0;
  // Each unit is sized alone, so the halves of a surrogate pair cut in separate calls still add up
  // to four bytes.
  for (std::size_t i = 0; i < count; ++i) bytes += UTF8Bytes(units[i]);
  return bytes;
}

}  // namespace

OutputCapture::OutputCapture(std::string spoolPath) : spoolPath_(std::move(spoolPath)) {}

OutputCapture::~OutputCapture() = default;

void OutputCapture::Start() {
  head_.clear();
  headCount_ = 0;
  spooling_ = false;
  ringStart_ = 0;
  ringUsed_ = 0;
  cutBytes_ = 0;
}

void OutputCapture::Add(const char16_t* units, std::size_t count) {
  if (headCount_ < kHead) {
    const std::size_t take = std::min(count, kHead - headCount_);
    head_.append(units, take);
    headCount_ += take;
    units += take;
    count -= take;
    if (head_.size() >= kSpillUnits) SpillHead();
  }
  if (count != 0) AddToTail(units, count);
}

void OutputCapture::AddToTail(const char16_t* units, std::size_t count) {
  if (!ring_) ring_.reset(new char16_t[kTail]);
  if (count >= kTail) {
    // All the ring holds is cut, and all of these but their last kTail.
    for (std::size_t i = 0; i < ringUsed_; ++i) {
      cutBytes_ += UTF8Bytes(ring_[(ringStart_ + i) % kTail]);
    }
    cutBytes_ += UTF8Bytes(units, count - kTail);
    std::copy(units + (count - kTail), units + count, ring_.get());
    ringStart_ = 0;
    ringUsed_ = kTail;
    return;
  }
  // Room is made before copying. With room for 8, a full ring and ringStart_ 6, adding 3 units
  // evicts 3: ringStart_ becomes 1 and ringUsed_ 5, so writing begins at slot 6, puts 2 units
  // there and the third at slot 0.
  if (ringUsed_ + count > kTail) {
    const std::size_t evicted = ringUsed_ + count - kTail;
    for (std::size_t i = 0; i < evicted; ++i) {
      cutBytes_ += UTF8Bytes(ring_[(ringStart_ + i) % kTail]);
    }
    ringStart_ = (ringStart_ + evicted) % kTail;
    ringUsed_ -= evicted;
  }
  std::size_t at = (ringStart_ + ringUsed_) % kTail;
  ringUsed_ += count;
  while (count != 0) {
    const std::size_t piece = std::min(count, kTail - at);
    std::copy(units, units + piece, ring_.get() + at);
    units += piece;
    count -= piece;
    at = 0;
  }
}

bool OutputCapture::SpoolOpen() {
  if (!spool_.IsOpen() && !spoolTried_ && !spoolPath_.empty()) {
    // Set before the attempt, so a path that cannot be opened is not tried again for later
    // outputs.
    spoolTried_ = true;
    std::string error;
    spool_.Open(spoolPath_, error);
  }
  return spool_.IsOpen();
}

bool OutputCapture::SpillHead() {
  if (!SpoolOpen()) return false;
  if (!spooling_) {
    spooling_ = true;
    // Taken before this output's first append; the rest must follow without a gap, since readers
    // count units from here.
    spoolOffset_ = spool_.Size();
  }
  spool_.Append(head_.data(), head_.size() * sizeof(char16_t));
  head_.clear();
  return true;
}

void OutputCapture::Stop(ReportOutput& output) {
  output.cutBytes = cutBytes_;
  const std::size_t ringFirst = std::min(ringUsed_, kTail - ringStart_);
  // An output already partly in the spool has to be finished there, however little is left in
  // head_. One that never spilled still has its whole head in head_, which the in-memory path
  // below relies on.
  if ((spooling_ || head_.size() + ringUsed_ > kInMemoryUnits) && SpillHead()) {
    if (ringUsed_ != 0) {
      spool_.Append(ring_.get() + ringStart_, ringFirst * sizeof(char16_t));
      spool_.Append(ring_.get(), (ringUsed_ - ringFirst) * sizeof(char16_t));
    }
    output.text.clear();
    output.spooled = true;
    output.spoolOffset = spoolOffset_;
    output.units = headCount_ + ringUsed_;
    return;
  }
  output.spooled = false;
  output.text.assign(head_);
  if (ringUsed_ != 0) {
    output.text.append(ring_.get() + ringStart_, ringFirst);
    output.text.append(ring_.get(), ringUsed_ - ringFirst);
  }
}

}  // namespace vorn_console
