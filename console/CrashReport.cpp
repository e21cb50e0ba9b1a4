// The console's last words when a test case crashes.
#include "CrashReport.h"

#include "RunChannel.h"

namespace vorn_console {
namespace {

// Writes text to standard error.
void WriteError(const char* text, std::size_t size) noexcept {
  const platform::CrashPiece piece{text, size};
  platform::WriteAllAfterCrash(2, &piece, 1);
}

void WriteError(const char* text) noexcept {
  std::size_t size = 0;
  while (text[size] != '\0') ++size;
  WriteError(text, size);
}

// Writes the UTF-16 text to standard error as UTF-8, a piece at a time, allocating nothing; a
// control character is written as \xHH, as EscapedText writes it.
void WriteErrorUTF16(const UTF16String& text) noexcept {
  static const char kDigits[] = "0123456789abcdef";
  constexpr std::size_t kPiece = 256;
  char bytes[tessil::utility::kMaxUTF8BytesPerUnit * kPiece];
  const auto isControl = [](char16_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
  };
  for (std::size_t at = 0; at < text.size();) {
    if (isControl(text[at])) {
      // The bytes of its UTF-8 form, each as \xHH.
      const char* end = tessil::utility::EncodeUTF8(text.data() + at, 1, bytes);
      for (const char* byte = bytes; byte != end; ++byte) {
        const auto value = static_cast<unsigned char>(*byte);
        const char escape[4] = {'\\', 'x', kDigits[value >> 4], kDigits[value & 0x0F]};
        WriteError(escape, sizeof escape);
      }
      ++at;
      continue;
    }
    std::size_t count = 0;
    while (count < kPiece && at + count < text.size() && !isControl(text[at + count])) ++count;
    // A surrogate pair stays together.
    if (count == kPiece && text[at + count - 1] >= 0xD800 && text[at + count - 1] <= 0xDBFF) {
      --count;
    }
    const char* end = tessil::utility::EncodeUTF8(text.data() + at, count, bytes);
    WriteError(bytes, static_cast<std::size_t>(end - bytes));
    at += count;
  }
}

}  // namespace

CrashReport::CrashReport(platform::ConsoleOutputBuffer& output, const JUnitReport* junit,
                         const std::string& junitPath, RunChannelWriter* channel)
    : output_(&output),
      junit_(junit),
      channel_(channel),
      file_(junit != nullptr ? new platform::CrashFile(junitPath) : nullptr),
      guard_(&CrashReport::OnCrash, this) {}

CrashReport::~CrashReport() = default;

void CrashReport::OnCaseStart(const Vorn::CaseName& name) {
  // The body may write to the descriptor itself, fork or end the process: what the earlier cases
  // wrote is out before it runs.
  output_->WriteDeferred();
  running_ = &name.qualifiedName;
}

void CrashReport::OnCaseEnd(const Vorn::CaseResult&) {
  running_ = nullptr;
  // The case's block goes out with the next case's first line, or with the run's next flush.
  output_->DeferNextSync();
}

void CrashReport::OnCrash(const char* how, void* data) noexcept {
  auto* self = static_cast<CrashReport*>(data);
  // The supervisor hears of the crash first: whatever fails below, it knows how the worker ended.
  if (self->channel_ != nullptr) self->channel_->NoteCrash(how);
  // What the cases wrote so far stays: out first, before anything is said about the crash.
  self->output_->WritePendingAfterCrash();
  if (self->running_ != nullptr) {
    WriteError("vorn-console: ");
    WriteErrorUTF16(*self->running_);
    WriteError(" crashed: ");
  } else {
    WriteError("vorn-console: crashed outside a test case: ");
  }
  WriteError(how);
  WriteError("\n", 1);
  if (self->junit_ != nullptr) self->junit_->WriteCrashed(how, *self->file_);
}

}  // namespace vorn_console
