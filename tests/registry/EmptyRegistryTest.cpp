// Installing when nothing has been registered: no test in this program ever registers one.
#include <gtest/gtest.h>

#include "InternalAccess.h"
#include "RegistryProbe.h"
#include "TestRequest.h"
#include "Vorn/TestDriver.h"
#include "Vorn/TestRegistry.h"

namespace {

using vorn_test::Listing;
using vorn_test::Probe;
using vorn_test::ProbeCase;

class EmptyRegistry : public ::testing::Test {
 protected:
  // Drops any driver, so that each test decides when the next one is created and can count it by
  // its serial.
  void SetUp() override { Vorn::TestDriver::Terminate(); }
  void TearDown() override { Vorn::TestDriver::Terminate(); }
};

TEST_F(EmptyRegistry, InstallationCreatesTheDriverWithAnEmptyRoot) {
  const std::uint64_t before = Vorn::CurrentDriverSerial();
  Vorn::TestRegistry::InstallRegisteredTests();
  EXPECT_EQ(Vorn::CurrentDriverSerial(), before + 1);
  EXPECT_EQ(Listing(""), "Installed tests:\n----------------\n\n");
  // Still one more than before, so the listing used the driver that the installation made.
  EXPECT_EQ(Vorn::CurrentDriverSerial(), before + 1);
}

TEST_F(EmptyRegistry, InstallationKeepsTheExistingDriverAndItsChildren) {
  Probe kept{u"Kept"};
  Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
  Vorn::detail::InternalAccess::AddTest(*driver, new ProbeCase(kept));
  const std::uint64_t serial = Vorn::CurrentDriverSerial();

  Vorn::TestRegistry::InstallRegisteredTests();
  // Installing a second time must change nothing either.
  Vorn::TestRegistry::InstallRegisteredTests();

  EXPECT_EQ(Vorn::TestDriver::Instance(), driver);
  // The pointer alone is not enough, since a new driver could be given the address of a destroyed
  // one.
  EXPECT_EQ(Vorn::CurrentDriverSerial(), serial);
  EXPECT_EQ(Listing(""), "Installed tests:\n----------------\nKept\n\n");
  // Done here and not left to TearDown, because the installed case refers to the local probe,
  // which must still exist when the case is deleted.
  Vorn::TestDriver::Terminate();
  EXPECT_EQ(kept.deleted, 1);
}

}  // namespace
