// Fuzzes the console buffer's UTF-16 to UTF-8 encoding: the bytes become UTF-16 text written
// through a ConsoleOutputBuffer in writes, single units and flushes of every size; what reaches
// the descriptor must be what an encoder of this file's own makes of the text, in writes no
// larger than the buffer's fixed storage.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include <ConsolePlatform/ConsoleOutputBuffer.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <tessil/UTF16Stream.h>
#include <tessil/UTF16String.h>

#include "FuzzCheck.h"

namespace {

using vorn_console::platform::ConsoleOutputBuffer;
using vorn_fuzz::Check;

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

VORN_FUZZ_MODEL void Append(char32_t codePoint, std::string& out) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// Encodes UTF-16 as UTF-8, a surrogate without its partner as U+FFFD.
VORN_FUZZ_MODEL std::string Encode(const std::u16string& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (IsHigh(unit) && i + 1 < units.size() && IsLow(units[i + 1])) {
      Append(0x10000 + ((unit - 0xD800u) << 10) + (units[++i] - 0xDC00u), out);
    } else if (IsHigh(unit) || IsLow(unit)) {
      Append(0xFFFD, out);
    } else {
      Append(unit, out);
    }
  }
  return out;
}

// One unit: mostly ASCII, often a surrogate half, now and then anything.
char16_t NextUnit(FuzzedDataProvider& input) {
  const auto value = input.ConsumeIntegral<std::uint16_t>();
  switch (value & 7) {
    case 0:
    case 1:
    case 2:
      return static_cast<char16_t>((value >> 3) & 0x7F);
    case 3:
      return static_cast<char16_t>(0xD800 + (value >> 6));
    case 4:
      return static_cast<char16_t>(0xDC00 + (value >> 6));
    case 5:
      return static_cast<char16_t>(0x80 + (value >> 3));
    default:
      return static_cast<char16_t>(value);
  }
}

// Returns the length of a run: mostly short, else about one or two buffers' worth, so that runs
// end near the buffer's boundaries without costing the time of much longer ones.
std::size_t RunLength(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
    case 1:
    case 2:
    case 3:
      return input.ConsumeIntegralInRange<std::size_t>(0, 16);
    case 4:
    case 5:
      return input.ConsumeIntegralInRange<std::size_t>(0, 512);
    default:
      return ConsoleOutputBuffer::kCapacity * input.ConsumeIntegralInRange<std::size_t>(1, 2) - 16 +
             input.ConsumeIntegralInRange<std::size_t>(0, 32);
  }
}

// What the descriptor receives: a file in memory, read back whole.
class Received {
 public:
  Received() : fd_(memfd_create("console-encoding", 0)) {}
  Received(const Received&) = delete;
  Received& operator=(const Received&) = delete;
  ~Received() { close(fd_); }

  int Fd() const { return fd_; }

  const std::string& Bytes() {
    bytes_.resize(static_cast<std::size_t>(lseek(fd_, 0, SEEK_END)));
    if (!bytes_.empty()) {
      Check(pread(fd_, &bytes_[0], bytes_.size(), 0) == static_cast<ssize_t>(bytes_.size()),
            "what was written reads back");
    }
    return bytes_;
  }

 private:
  int fd_;
  std::string bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::u16string written;
  Received received;
  // How much of the text, and of what was received, the flushes have checked so far.
  std::size_t checkedUnits = 0;
  std::size_t checkedBytes = 0;
  {
    ConsoleOutputBuffer buffer(received.Fd());
    std::basic_ostream<char16_t> out(&buffer);
    out.imbue(tessil::UTF16Locale());
    while (input.remaining_bytes() != 0) {
      switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: {
          // A short pattern repeated, so that surrogates meet the buffer's boundaries.
          std::u16string pattern(input.ConsumeIntegralInRange<std::size_t>(1, 8), u'\0');
          for (char16_t& unit : pattern) unit = NextUnit(input);
          const std::size_t count = RunLength(input);
          std::u16string run;
          while (run.size() < count) run += pattern;
          run.resize(count);
          out.write(run.data(), static_cast<std::streamsize>(run.size()));
          written += run;
          break;
        }
        case 1: {
          // U+FFFF is the traits' end-of-file value: the standard library hands it to a full
          // buffer's overflow as U+FFFD, so it goes through runs only.
          char16_t unit = NextUnit(input);
          if (unit == u'\xffff') unit = u'\xfffe';
          out.put(unit);
          written += unit;
          break;
        }
        case 2: {
          out.flush();
          // Everything is out but a first half still waiting for its partner. What was checked
          // before ends on a whole character, so the rest encodes on its own.
          const bool waiting = !written.empty() && IsHigh(written.back());
          const std::size_t units = written.size() - (waiting ? 1 : 0);
          const std::string rest = Encode(written.substr(checkedUnits, units - checkedUnits));
          const std::string& bytes = received.Bytes();
          Check(bytes.size() == checkedBytes + rest.size() &&
                    bytes.compare(checkedBytes, rest.size(), rest) == 0,
                "a flush writes the encoding of everything written so far");
          checkedUnits = units;
          checkedBytes = bytes.size();
          break;
        }
        default:
          out << std::endl;
          written += u'\n';
          break;
      }
    }
    Check(out.good() && !buffer.WriteFailed(), "writing to a file in memory never fails");
  }
  const std::string expected = Encode(written);
  Check(received.Bytes() == expected, "the buffer writes the encoding of the whole text");
  const UTF16String text(written.data(), written.size());
  Check(tessil::utility::UTF16ToUTF8(text) == expected, "UTF16ToUTF8 gives the same encoding");
  return 0;
}
