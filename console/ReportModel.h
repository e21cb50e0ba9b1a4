// A JUnit report as plain data, and the one way it becomes XML.
//
// The model holds what a report says and nothing of how it was learnt: a writer fed by run
// events in this process (JUnitReport) fills it, and so can one fed by events from another
// process. RenderJUnit writes it through an XmlWriter, also from a crash callback.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <ConsolePlatform/SpoolFile.h>
#include <Vorn/TestListener.h>
#include <tessil/UTF16String.h>

#include "XmlWriter.h"

namespace vorn_console {

// One failure or error of one execution of a case.
struct ReportProblem {
  // A failed check (<failure>), or anything else the body threw (<error>).
  bool failure = true;
  // The message attribute: the failure's message, or what the error said.
  UTF16String message;
  // The type attribute: the type of what was thrown; empty stands for "unknown".
  UTF16String type;
  // The element's text: the case's log.
  UTF16String text;
};

// What a case wrote while it ran, as its <system-out> holds it.
struct ReportOutput {
  // How much of an output the report keeps: its first kHeadUnits UTF-16 units and its last
  // kTailUnits; between them a line tells how many bytes (of UTF-8) were cut. Escaped, that is at
  // most 6 MiB of text, below the 10 MB that a default XML parser takes in one text.
  static constexpr std::size_t kHeadUnits = 512 * 1024;
  static constexpr std::size_t kTailUnits = 512 * 1024;

  // The kept units, in memory ...
  UTF16String text;
  // ... or, when spooled, in the report's spool file, from byte spoolOffset on.
  bool spooled = false;
  std::uint64_t spoolOffset = 0;
  std::uint64_t units = 0;
  // The bytes cut out after the first kHeadUnits units; 0 when the output is whole.
  std::uint64_t cutBytes = 0;

  bool Empty() const { return spooled ? units == 0 : text.empty(); }
};

// A growable array of plain values (copied as bytes) whose new room is left unset. It grows in
// place where the heap lets it (realloc), and by four times its size: a large table is copied
// seldom, and a third of its size in all.
template <typename T>
class PlainArray {
  static_assert(std::is_trivially_copyable<T>::value, "a PlainArray holds plain values");

 public:
  PlainArray() = default;
  PlainArray(PlainArray&& other) noexcept
      : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  PlainArray& operator=(PlainArray&& other) noexcept {
    if (this != &other) {
      std::free(data_);
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.data_ = nullptr;
      other.size_ = other.capacity_ = 0;
    }
    return *this;
  }
  PlainArray(const PlainArray&) = delete;
  PlainArray& operator=(const PlainArray&) = delete;
  ~PlainArray() { std::free(data_); }

  T* Data() { return data_; }
  const T* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  void Clear() { size_ = 0; }
  // Returns room for count more values at the end.
  T* Extend(std::size_t count) {
    if (capacity_ - size_ < count) Grow(count);
    T* const at = data_ + size_;
    size_ += count;
    return at;
  }

 private:
  void Grow(std::size_t count) {
    std::size_t capacity = capacity_ < 64 ? 64 : capacity_ * 4;
    if (capacity - size_ < count) capacity = size_ + count;
    void* more = std::realloc(data_, capacity * sizeof(T));
    if (more == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(more);
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The names of a suite's cases, all their units in one block: for each case its qualified name
// and the length of its own name, which ends the qualified name. A run of many cases costs a few
// allocations, not two for each case.
class ReportNames : public Vorn::SelectedCaseVisitor {
 public:
  // Where a name's units are in the block.
  struct Entry {
    std::uint64_t start;
    std::uint32_t size;
    std::uint32_t nameLength;
  };

  std::size_t Size() const { return entries_.Size(); }
  bool Empty() const { return entries_.Size() == 0; }
  void Clear() {
    entries_.Clear();
    units_.Clear();
  }

  // Adds a name: a qualified name of size units whose own name is its last nameLength units.
  void Add(const char16_t* qualified, std::size_t size, std::size_t nameLength) {
    Entry& entry = *entries_.Extend(1);
    entry.start = units_.Size();
    entry.size = static_cast<std::uint32_t>(size);
    entry.nameLength = static_cast<std::uint32_t>(nameLength < size ? nameLength : size);
    if (size != 0) std::memcpy(units_.Extend(size), qualified, size * sizeof(char16_t));
  }
  void Add(const Vorn::CaseName& name) {
    Add(name.qualifiedName.data(), name.qualifiedName.size(), name.name.size());
  }
  // Adds each case a run selects.
  void Selected(const UTF16String& qualifiedName, std::size_t nameLength) override {
    Add(qualifiedName.data(), qualifiedName.size(), nameLength);
  }

  // Returns the units of name index, and how many there are; the length of its own name.
  const char16_t* Qualified(std::size_t index) const {
    return units_.Data() + entries_.Data()[index].start;
  }
  std::size_t QualifiedSize(std::size_t index) const { return entries_.Data()[index].size; }
  std::size_t NameLength(std::size_t index) const { return entries_.Data()[index].nameLength; }
  // Tells whether name index is the qualified name.
  bool Is(std::size_t index, const UTF16String& qualified) const {
    const Entry& entry = entries_.Data()[index];
    return entry.size == qualified.size() &&
           (entry.size == 0 || std::memcmp(units_.Data() + entry.start, qualified.data(),
                                           qualified.size() * sizeof(char16_t)) == 0);
  }
  // Returns the qualified name of name index, valid while no name is added.
  std::u16string_view View(std::size_t index) const {
    return std::u16string_view(Qualified(index), QualifiedSize(index));
  }
  // Returns name index as a CaseName.
  Vorn::CaseName Name(std::size_t index) const;

  // The block, as it is copied whole: the entries and the units they point into.
  const Entry* Entries() const { return entries_.Data(); }
  const char16_t* Units() const { return units_.Data(); }
  std::size_t UnitCount() const { return units_.Size(); }
  // Takes count entries and unitCount units copied from bytes laid out as Entries and Units
  // hold them; an entry that points outside the units becomes an empty name.
  void Assign(const char* entries, std::size_t count, const char* units, std::size_t unitCount);

 private:
  PlainArray<Entry> entries_;
  PlainArray<char16_t> units_;
};

// Tells whether name is that of a leaf of the case named qualifiedName: "root.S.c/outer".
inline bool IsLeafOf(std::u16string_view name, std::u16string_view qualifiedName) {
  return name.size() > qualifiedName.size() && name[qualifiedName.size()] == u'/' &&
         name.compare(0, qualifiedName.size(), qualifiedName) == 0;
}

// How a case ended, as the report counts it.
enum class ReportStatus { kPassed, kFailed, kError, kSkipped };

// What a case that did not simply pass adds to its <testcase>.
struct ReportDetail {
  // The case's failure or error, then those of its further executions, in order.
  std::vector<ReportProblem> problems;
  // Why a skipped case did not run (or, for a case that skipped itself, its message).
  UTF16String skipped;
};

// One <testcase>: plain data, so that the many cases that pass cost little to keep.
struct ReportCase {
  // No output, no detail: what output and detail hold for a case without them.
  static constexpr std::size_t kNoOutput = static_cast<std::size_t>(-1);
  static constexpr std::size_t kNoDetail = static_cast<std::size_t>(-1);

  // The case's name: an index into its suite's names.
  std::size_t name = 0;
  std::chrono::nanoseconds time{0};
  ReportStatus status = ReportStatus::kPassed;
  // Whether the further executions were added (see JUnitReport::Retried).
  bool retried = false;
  // Whether the case passed when it ran again: every problem was flaky and it does not count as
  // failed.
  bool flaky = false;
  // Its problems and why it was skipped: an index into its suite's details, or kNoDetail.
  std::size_t detail = kNoDetail;
  // What the case wrote: an index into its suite's outputs, or kNoOutput.
  std::size_t output = kNoOutput;
};

// One <property> of a suite.
struct ReportProperty {
  UTF16String name;
  UTF16String value;
};

// One <testsuite>: the cases of one run.
struct ReportSuite {
  UTF16String name;
  UTF16String timestamp;  // ISO 8601 in UTC, without the zone
  UTF16String hostname;
  std::vector<ReportProperty> properties;
  // The names the cases refer to: first the selected cases of the run, in the order the run
  // meets them (selected of them), then any others.
  ReportNames names;
  std::size_t selected = 0;
  std::vector<ReportCase> cases;
  std::vector<ReportDetail> details;
  std::vector<ReportOutput> outputs;

  // Returns the detail of a case of the suite, made empty on first need.
  ReportDetail& DetailOf(ReportCase& testCase) {
    if (testCase.detail == ReportCase::kNoDetail) {
      testCase.detail = details.size();
      details.emplace_back();
    }
    return details[testCase.detail];
  }
};

// A whole report: the suites of a session, in order.
struct ReportModel {
  std::vector<ReportSuite> suites;
};

// A crash in the middle of the last suite's run: the case that crashed, the name of index running,
// and the selected cases after it, which the report shows as an <error> and as skipped. Any other
// early end of a session (an exit, a timeout, an interrupt) is told the same way, with an error
// of its own type and its own text for the skipped cases.
struct ReportCrash {
  const char* how;
  std::size_t running;
  // The error's message is prefix and how; its type attribute is type.
  const char* prefix = "crashed: ";
  const char* type = "crash";
  // The skipped cases' message; null for a crash's own.
  const char16_t* skipped = nullptr;
};

// The text of narrow UTF-8 for the model: read as UTF-8 where it is well-formed, otherwise one
// unit per byte.
UTF16String ReportText(const std::string& narrow);

// Writes the model as a JUnit XML document, reading spooled output from spool (which may be
// null when nothing is spooled) through a buffer of the caller's, of at least 2 bytes. With a
// crash, adds its cases to the last suite. Allocates nothing.
void RenderJUnit(const ReportModel& model, const platform::SpoolFile* spool, XmlWriter& out,
                 char16_t* readBuffer, std::size_t readUnits, const ReportCrash* crash = nullptr);

}  // namespace vorn_console
