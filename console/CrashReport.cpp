// The console's last words when a test case crashes.
#include "CrashReport.h"

#include <tessil/UTF16String.h>

namespace vorn_console {
namespace {

constexpr char kOutsideCase[] = "vorn-console: crashed outside a test case: ";

}  // namespace

CrashReport::CrashReport(tessil::console::ConsoleOutputBuffer& output, const JUnitReport* junit,
                         const std::string& junitPath)
    : output_(&output),
      junit_(junit),
      file_(junit != nullptr ? new tessil::system::CrashFile(junitPath) : nullptr),
      line_(kOutsideCase),
      guard_(&CrashReport::OnCrash, this) {}

CrashReport::~CrashReport() = default;

void CrashReport::OnCaseStart(const Vorn::CaseName& name) {
  line_ = "vorn-console: " + tessil::utility::UTF16ToUTF8(name.qualifiedName) + " crashed: ";
}

void CrashReport::OnCaseEnd(const Vorn::CaseResult&) { line_ = kOutsideCase; }

void CrashReport::OnCrash(const char* how, void* data) noexcept {
  const auto* self = static_cast<const CrashReport*>(data);
  // What the cases wrote so far stays: out first, before anything is said about the crash.
  self->output_->WritePendingAfterCrash();
  std::size_t howSize = 0;
  while (how[howSize] != '\0') ++howSize;
  const tessil::system::CrashPiece line[] = {
      {self->line_.data(), self->line_.size()}, {how, howSize}, {"\n", 1}};
  tessil::system::WriteAllAfterCrash(2, line, 3);
  if (self->junit_ != nullptr) {
    tessil::system::CrashPiece pieces[JUnitReport::kCrashPieces];
    const std::size_t count = self->junit_->CrashPieces(how, pieces);
    if (count != 0) self->file_->Write(pieces, count);
  }
}

}  // namespace vorn_console
