// Everything the VornFoundation host library offers.
#pragma once

#include "VornFoundation/AddressRange.h"
#include "VornFoundation/CriticalSection.h"
#include "VornFoundation/Exception.h"
#include "VornFoundation/StdConstString.h"
