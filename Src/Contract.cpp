// Input contract violations, reported through the host's dialog and error.
#include "Contract.h"

#include <tessil/Config.h>
#include <tessil/Debug.h>

namespace Vorn {
namespace Contract {

void ReportInputViolation(const char* condition, const char* file, long line) {
  if (tessil::debug::BreakAfterContractDialog(condition, file, line) &&
      tessil::debug::IsDebuggerAttached()) {
    TESSIL_DEBUG_BREAK();
  }
  const tessil::config::ReplacementValue value1;
  const tessil::config::ReplacementValue value2;
  const tessil::config::ReplacementValue value3;
  const tessil::config::ReplacementValue value4;
  tessil::config::ThrowError(
      static_cast<tessil::config::ErrorLevel>(0),
      "$$$/tessil/utility/Error/Contract/InputContractViolation=An input contract violation has "
      "occurred!",
      105, 25, true, value1, value2, value3, value4);
}

}  // namespace Contract
}  // namespace Vorn
