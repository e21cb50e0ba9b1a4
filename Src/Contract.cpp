// Input contract violations, reported through the host's dialog and error.
#include "Contract.h"

#include <tessil/Config.h>
#include <tessil/Debug.h>

namespace Vorn {
namespace Contract {
namespace {

// The localisation key of the host's error and its default message.
constexpr char kInputViolationText[] =
    "$$$/tessil/utility/Error/Contract/InputContractViolation=An input contract violation has "
    "occurred!";

}  // namespace

void ReportInputViolation(const char* condition, const char* file, long line) {
  if (tessil::debug::BreakAfterContractDialog(condition, file, line) &&
      tessil::debug::IsDebuggerAttached()) {
    TESSIL_DEBUG_BREAK();
  }
  const tessil::config::ReplacementValue value1;
  const tessil::config::ReplacementValue value2;
  const tessil::config::ReplacementValue value3;
  const tessil::config::ReplacementValue value4;
  tessil::config::ThrowError(static_cast<tessil::config::ErrorLevel>(0), kInputViolationText, 105,
                             25, true, value1, value2, value3, value4);
}

}  // namespace Contract
}  // namespace Vorn
