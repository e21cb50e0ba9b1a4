// Reporting input contract violations through the host.
#pragma once

namespace Vorn {
namespace Contract {

// Reports the violated condition through the host's contract dialog, breaks into an attached
// debugger if the dialog asks for it, then raises the host's input-contract error.
[[noreturn]] void ReportInputViolation(const char* condition, const char* file, long line);

}  // namespace Contract
}  // namespace Vorn
