// Contract-violation reporting and debugger support of the host.
#pragma once

#include "tessil/Export.h"

namespace tessil {
namespace debug {

// A replacement for the contract dialog: takes the condition, file and line, answers whether to
// break into the debugger.
using ContractDialogHook = bool (*)(const char* condition, const char* file, long line);

// Reports a violated contract (on standard error, unless a hook is installed) and answers whether
// the caller should break into a debugger: true only when one is attached.
TESSIL_API bool BreakAfterContractDialog(const char* condition, const char* file, long line);

// Installs hook in place of the contract dialog (null restores the default); returns the old one.
TESSIL_API ContractDialogHook SetContractDialogHook(ContractDialogHook hook);

// Tells whether a debugger is attached to this process.
TESSIL_API bool IsDebuggerAttached();

}  // namespace debug
}  // namespace tessil

// Stops in the debugger at this very place.
#if defined(_MSC_VER)
#define TESSIL_DEBUG_BREAK() __debugbreak()
#elif defined(__clang__)
#define TESSIL_DEBUG_BREAK() __builtin_debugtrap()
#elif defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TESSIL_DEBUG_BREAK() __asm__ volatile("int3")
#elif defined(__GNUC__) && defined(__aarch64__)
#define TESSIL_DEBUG_BREAK() __asm__ volatile("brk #0xf000")
#else
#define TESSIL_DEBUG_BREAK() __builtin_trap()
#endif
