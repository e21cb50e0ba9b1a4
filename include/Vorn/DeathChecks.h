// Death checks in a child process that the host starts: where the framework cannot fork one
// (Windows), the host runs its own program again to run one case and, in it, one death check.
#pragma once

#include <cstddef>
#include <string>

#include <tessil/ChildRun.h>

#include "Vorn/Export.h"

namespace Vorn {

// Where a death check (VORN_CHECK_DEATH, VORN_EXPECT_DEATH) stands in a run of its case's body.
struct DeathCheckSite {
  // The qualified name of the case, UTF-8, as --run-case takes it: root.S.c.
  std::string caseName;
  // The path of the subcases the check is inside, "outer/inner"; empty outside them.
  std::string subcase;
  // How many death checks of the same subcase path ran before it in the same run of the body.
  std::size_t index = 0;
};

// Runs the death check at site in a child process that runs the case again up to that check, and
// tells how the child ended: ran false when no child ran the statement, with errors then saying
// why ("the child console ended before the check, ...") or empty.
using DeathCheckRunner = tessil::system::ChildEnd (*)(const DeathCheckSite& site);

// Sets the function that runs a death check where the framework cannot fork a child; null, the
// default, fails such a check.
VORNUNITTESTING_API void SetDeathCheckRunner(DeathCheckRunner runner);

// Runs a death check's statement in the child: statement(argument), then ends the process; it
// must not return.
using DeathStatementRunner = void (*)(void (*statement)(void* argument), void* argument);

// Makes this process the child of one death check: at the death check at site the framework calls
// run with its statement; every other death check passes without running its statement.
VORNUNITTESTING_API void SetDeathCheckToRun(const DeathCheckSite& site, DeathStatementRunner run);

}  // namespace Vorn
