// Helpers of the listing tests: a plain test case, the idle check and a recorder of contract
// violations.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <Vorn/Test.h>
#include <Vorn/TestContext.h>
#include <tessil/Config.h>
#include <tessil/Debug.h>
#include <tessil/UTF16String.h>

namespace listing_test {

// A test case that does nothing; listing never runs it.
class Case : public Vorn::TestCaseBase {
 public:
  explicit Case(const char16_t* name) : TestCaseBase(UTF16String(name)) {}
  explicit Case(const UTF16String& name) : TestCaseBase(name) {}
  void Execute(Vorn::TestContext&) override {}
};

// Expects the context to be idle: both flags down, nothing selected, nothing recorded.
inline void ExpectIdle(const Vorn::TestContext& context) {
  EXPECT_FALSE(context.Terminated());
  EXPECT_FALSE(context.Verbose());
  EXPECT_TRUE(context.Selection().empty());
  EXPECT_TRUE(context.Passed().empty());
  EXPECT_TRUE(context.Failed().empty());
}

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
