// The whole public interface of the VornUnitTesting framework, with the host types it uses.
#pragma once

#include <VornFoundation/CriticalSection.h>
#include <VornFoundation/Exception.h>
#include <VornFoundation/StdConstString.h>
#include <tessil/Console.h>
#include <tessil/UTF16Stream.h>
#include <tessil/UTF16String.h>

#include "Vorn/Export.h"
#include "Vorn/Test.h"
#include "Vorn/TestChecks.h"
#include "Vorn/TestContext.h"
#include "Vorn/TestDriver.h"
#include "Vorn/TestFailure.h"
#include "Vorn/TestFilter.h"
#include "Vorn/TestListener.h"
#include "Vorn/TestMacros.h"
#include "Vorn/TestNames.h"
#include "Vorn/TestRegistry.h"
#include "Vorn/TestSuite.h"
#include "Vorn/TestTags.h"
#include "Vorn/UTF8.h"
#include "Vorn/UnitTesting.h"
#include "Vorn/ValuePrinter.h"
