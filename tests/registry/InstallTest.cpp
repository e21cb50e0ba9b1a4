// Installing registered tests into the driver: order, duplicates, repeats and driver restarts.
//
// The registry keeps every registration for the rest of the process, so each test registers names
// of its own and lists only the nodes it made (their names share a prefix that no other test uses).
#include <gtest/gtest.h>

#include "InternalAccess.h"
#include "RegistryProbe.h"
#include "Vorn/TestDriver.h"
#include "Vorn/TestRegistry.h"

namespace {

using Vorn::TestRegistry::InstallRegisteredTests;
using Vorn::TestRegistry::RegisterTest;
using vorn_test::Listing;
using vorn_test::MakeProbe;
using vorn_test::Probe;
using vorn_test::ProbeCase;
using vorn_test::Utf16;

// Every test starts and ends without a driver; a new driver gets every test registered so far.
class Install : public ::testing::Test {
 protected:
  void SetUp() override { Vorn::TestDriver::Terminate(); }
  void TearDown() override { Vorn::TestDriver::Terminate(); }
};

// The node names run against the registration names, so that only the registration names can
// have put them in order.
Probe orderExisting{u"OrderExisting"};
Probe orderDelta{u"OrderYankee"};
Probe orderEcho{u"OrderXray"};
Probe orderBravo{u"OrderZulu"};

TEST_F(Install, AppendsInAscendingNameOrderAfterTheRootsChildren) {
  Vorn::detail::InternalAccess::AddTest(*Vorn::TestDriver::Instance(),
                                        new ProbeCase(orderExisting));
  RegisterTest(Utf16("delta"), &MakeProbe<orderDelta>);
  RegisterTest(Utf16("echo"), &MakeProbe<orderEcho>);
  RegisterTest(Utf16("bravo"), &MakeProbe<orderBravo>);
  EXPECT_EQ(orderDelta.calls + orderEcho.calls + orderBravo.calls, 0);

  InstallRegisteredTests();

  EXPECT_EQ(Listing("Order"),
            "Installed tests (Order):\n"
            "------------------------\n"
            "OrderExisting\n"
            "OrderZulu\n"
            "OrderYankee\n"
            "OrderXray\n"
            "\n");
  EXPECT_EQ(orderDelta.calls, 1);
  EXPECT_EQ(orderEcho.calls, 1);
  EXPECT_EQ(orderBravo.calls, 1);
}

Probe unitsUpper{u"UnitsUpperZ"};
Probe unitsLower{u"UnitsLowerA"};
Probe unitsSupplementary{u"UnitsSupplementary"};
Probe unitsFullwidth{u"UnitsFullwidth"};

// Code unit order puts capitals before small letters and a surrogate pair (U+10000 is D800 DC00)
// before a basic-plane character above the surrogates, which code point order would not.
TEST_F(Install, OrdersNamesByCodeUnit) {
  RegisterTest(u"\uFF21units", &MakeProbe<unitsFullwidth>);
  RegisterTest(u"aunits", &MakeProbe<unitsLower>);
  RegisterTest(u"\U00010000units", &MakeProbe<unitsSupplementary>);
  RegisterTest(u"Zunits", &MakeProbe<unitsUpper>);

  InstallRegisteredTests();

  EXPECT_EQ(Listing("Units"),
            "Installed tests (Units):\n"
            "------------------------\n"
            "UnitsUpperZ\n"
            "UnitsLowerA\n"
            "UnitsSupplementary\n"
            "UnitsFullwidth\n"
            "\n");
}

Probe caseLower{u"Case_letters"};
Probe caseMiddle{u"Case_letterS"};
Probe caseUpper{u"Case_Letters"};

TEST_F(Install, NamesDifferingInCaseAreSeparateEntriesUpperCaseFirst) {
  RegisterTest(Utf16("letters"), &MakeProbe<caseLower>);
  RegisterTest(Utf16("letterS"), &MakeProbe<caseMiddle>);
  RegisterTest(Utf16("Letters"), &MakeProbe<caseUpper>);

  InstallRegisteredTests();

  EXPECT_EQ(Listing("Case_"),
            "Installed tests (Case_):\n"
            "------------------------\n"
            "Case_Letters\n"
            "Case_letterS\n"
            "Case_letters\n"
            "\n");
  EXPECT_EQ(caseLower.calls + caseMiddle.calls + caseUpper.calls, 3);
}

Probe duplicateFirst{u"DuplicateFirst"};
Probe duplicateSecond{u"DuplicateSecond"};
Probe duplicateThird{u"DuplicateThird"};

TEST_F(Install, OnlyTheFirstRegistrationOfANameCounts) {
  RegisterTest(Utf16("duplicate"), &MakeProbe<duplicateFirst>);
  RegisterTest(Utf16("duplicate"), &MakeProbe<duplicateSecond>);
  InstallRegisteredTests();
  // Neither a registration after an installation nor a new driver lets a later factory in.
  RegisterTest(Utf16("duplicate"), &MakeProbe<duplicateThird>);
  InstallRegisteredTests();
  Vorn::TestDriver::Terminate();
  InstallRegisteredTests();

  EXPECT_EQ(Listing("Duplicate"),
            "Installed tests (Duplicate):\n"
            "----------------------------\n"
            "DuplicateFirst\n"
            "\n");
  EXPECT_EQ(duplicateFirst.calls, 2);
  EXPECT_EQ(duplicateSecond.calls, 0);
  EXPECT_EQ(duplicateThird.calls, 0);
}

Probe lateB{u"LateB"};
Probe lateA{u"LateA"};

TEST_F(Install, ARegistrationAfterAnInstallationWaitsForTheNextOne) {
  RegisterTest(Utf16("late.b"), &MakeProbe<lateB>);
  InstallRegisteredTests();
  RegisterTest(Utf16("late.a"), &MakeProbe<lateA>);

  EXPECT_EQ(lateA.calls, 0);
  EXPECT_EQ(Listing("Late"),
            "Installed tests (Late):\n"
            "-----------------------\n"
            "LateB\n"
            "\n");

  InstallRegisteredTests();

  // The newcomer is appended; what was installed before is neither moved nor handed over again.
  EXPECT_EQ(Listing("Late"),
            "Installed tests (Late):\n"
            "-----------------------\n"
            "LateB\n"
            "LateA\n"
            "\n");
  EXPECT_EQ(lateB.calls, 1);
  EXPECT_EQ(lateA.calls, 1);
}

Probe repeatOnce{u"RepeatOnce"};

TEST_F(Install, RepeatedInstallationHandsEachTestOverOnce) {
  RegisterTest(Utf16("repeat"), &MakeProbe<repeatOnce>);
  InstallRegisteredTests();
  InstallRegisteredTests();
  InstallRegisteredTests();

  EXPECT_EQ(Listing("Repeat"),
            "Installed tests (Repeat):\n"
            "-------------------------\n"
            "RepeatOnce\n"
            "\n");
  EXPECT_EQ(repeatOnce.calls, 1);
  // A root suite holding the case twice would delete it twice.
  Vorn::TestDriver::Terminate();
  EXPECT_EQ(repeatOnce.deleted, 1);
}

Probe renewed{u"Renewed"};

TEST_F(Install, InstallationAfterTerminateMakesNewTests) {
  RegisterTest(Utf16("renewed"), &MakeProbe<renewed>);
  InstallRegisteredTests();
  Vorn::TestDriver::Terminate();
  ASSERT_EQ(renewed.deleted, 1);

  // The new driver may well sit at the old one's address; the deleted case must not come back.
  InstallRegisteredTests();
  InstallRegisteredTests();

  EXPECT_EQ(renewed.calls, 2);
  EXPECT_EQ(renewed.Alive(), 1);
  EXPECT_EQ(Listing("Renewed"),
            "Installed tests (Renewed):\n"
            "--------------------------\n"
            "Renewed\n"
            "\n");
  Vorn::TestDriver::Terminate();
  EXPECT_EQ(renewed.deleted, 2);
}

Probe nullFactoryLater{u"NullFactoryLater"};

TEST_F(Install, ANullFactoryIsNotRegistered) {
  RegisterTest(Utf16("nullfactory"), nullptr);
  InstallRegisteredTests();
  // Had the null factory taken the name, this registration would be ignored as a duplicate.
  RegisterTest(Utf16("nullfactory"), &MakeProbe<nullFactoryLater>);
  InstallRegisteredTests();

  EXPECT_EQ(nullFactoryLater.calls, 1);
  EXPECT_EQ(Listing("NullFactory"),
            "Installed tests (NullFactory):\n"
            "------------------------------\n"
            "NullFactoryLater\n"
            "\n");
}

Probe nullResult{u"NullResult", 0, 0, true};

TEST_F(Install, AFactoryAnsweringNullInstallsNothingAndIsAskedAgain) {
  RegisterTest(Utf16("nullresult"), &MakeProbe<nullResult>);
  InstallRegisteredTests();

  EXPECT_EQ(nullResult.calls, 1);
  EXPECT_EQ(Listing("NullResult"),
            "Installed tests (NullResult):\n"
            "-----------------------------\n"
            "\n");

  nullResult.returnNull = false;
  InstallRegisteredTests();
  InstallRegisteredTests();

  EXPECT_EQ(nullResult.calls, 2);
  EXPECT_EQ(Listing("NullResult"),
            "Installed tests (NullResult):\n"
            "-----------------------------\n"
            "NullResult\n"
            "\n");
}

}  // namespace
