// Keeping what a case writes, in bounded memory, for its <system-out>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <ConsolePlatform/SpoolFile.h>
#include <tessil/UTF16String.h>

#include "ReportModel.h"

namespace vorn_console {

// Keeps the units of one case's output at a time, as ReportOutput holds them: the first
// ReportOutput::kHeadUnits, the last kTailUnits and the UTF-8 size of what lies between. An
// output of up to kInMemoryUnits stays in memory; a longer one goes to a spool file at the path
// given (made on first need, and gone with the object), so that a run's output costs the
// console no more than about 3 MB of memory however much its cases write. Without a path, or
// when the spool cannot be made, the kept units stay in memory.
class OutputCapture {
 public:
  static constexpr std::size_t kInMemoryUnits = 16 * 1024;

  explicit OutputCapture(std::string spoolPath);
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;
  ~OutputCapture();

  // Starts a new output, forgetting the last one.
  void Start();
  // Adds units to the output.
  void Add(const char16_t* units, std::size_t count);
  // Tells whether the output so far holds a unit.
  bool HasOutput() const { return headCount_ != 0; }
  // Ends the output and sets output to it.
  void Stop(ReportOutput& output);

  // Returns the spool file, or null when there is none.
  const platform::SpoolFile* Spool() const { return spool_.IsOpen() ? &spool_ : nullptr; }

 private:
  void AddToTail(const char16_t* units, std::size_t count);
  // Moves the head units kept in memory to the spool; returns false, keeping them, without one.
  bool SpillHead();
  bool SpoolOpen();

  std::string spoolPath_;
  platform::SpoolFile spool_;
  bool spoolTried_ = false;
  // The head units not yet spooled, and how many head units there are in all.
  UTF16String head_;
  std::size_t headCount_ = 0;
  // Where in the spool this output starts, once part of it is there.
  bool spooling_ = false;
  std::uint64_t spoolOffset_ = 0;
  // The last units, kTailUnits of room, made on first need.
  std::unique_ptr<char16_t[]> ring_;
  std::size_t ringStart_ = 0;
  std::size_t ringUsed_ = 0;
  std::uint64_t cutBytes_ = 0;
};

}  // namespace vorn_console
