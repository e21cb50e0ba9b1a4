// Helpers of the listing tests: a recorder of contract violations and the check of the error
// that follows one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tessil/Config.h>
#include <tessil/Debug.h>

namespace listing_test {

// One call of the contract dialog.
struct ContractReport {
  std::string condition;
  std::string file;
  long line;

  bool operator==(const ContractReport& other) const {
    return condition == other.condition && file == other.file && line == other.line;
  }
};

// Puts itself in place of the contract dialog for its lifetime and keeps what the dialog was
// told. It answers false, so that no debugger break is asked for.
class ContractRecorder {
 public:
  ContractRecorder() : previous_(tessil::debug::SetContractDialogHook(&Record)) {
    Reports().clear();
  }
  ContractRecorder(const ContractRecorder&) = delete;
  ContractRecorder& operator=(const ContractRecorder&) = delete;
  ~ContractRecorder() { tessil::debug::SetContractDialogHook(previous_); }

  static std::vector<ContractReport>& Reports() {
    static std::vector<ContractReport> reports;
    return reports;
  }

 private:
  static bool Record(const char* condition, const char* file, long line) {
    Reports().push_back({condition, file, line});
    return false;
  }

  tessil::debug::ContractDialogHook previous_;
};

// Checks that error is the host's input contract error with every field as the framework raises it.
inline void ExpectInputContractError(const tessil::config::Error& error) {
  EXPECT_EQ(error.Level(), 0);
  EXPECT_EQ(error.Key(), "$$$/tessil/utility/Error/Contract/InputContractViolation");
  EXPECT_EQ(error.Message(), "An input contract violation has occurred!");
  EXPECT_STREQ(error.what(), "An input contract violation has occurred!");
  EXPECT_EQ(error.Number(), 105u);
  EXPECT_EQ(error.Detail(), 25);
  EXPECT_TRUE(error.Flag());
}

}  // namespace listing_test
