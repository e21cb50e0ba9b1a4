// The whole public interface of the VornUnitTesting framework for test authors, with the host types
// it uses. A host that registers the console commands includes <tessil/Console.h> itself.
#pragma once

#include <VornFoundation/Exception.h>
#include <VornFoundation/StdConstString.h>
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
