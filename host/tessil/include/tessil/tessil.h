// Everything the tessil host library offers.
#pragma once

#include "tessil/Config.h"
#include "tessil/Console.h"
#include "tessil/Debug.h"
#include "tessil/TickCounter.h"
#include "tessil/TypeName.h"
#include "tessil/UTF16Stream.h"
#include "tessil/UTF16String.h"
