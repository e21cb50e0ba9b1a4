// Taking a session up in a new worker where the worker before it ended during a case.
#pragma once

#include <optional>
#include <string>

#include <Vorn/TestDriver.h>
#include <tessil/UTF16String.h>

#include "ReportModel.h"
#include "RunChannel.h"

namespace vorn_console {

// Where the new worker takes the session up: the run it finishes, and where that run stood.
struct ResumePoint {
  RunPosition position;
  Vorn::RunResume run;
};

// The bytes a supervisor leaves in the channel for the new worker, and the point read back from
// them; nothing when they are no resume point.
std::string EncodeResume(const ResumePoint& point);
std::optional<ResumePoint> DecodeResume(const std::string& bytes);

// Tells how far the run in the report's last suite came before its worker ended during the case
// named running (its qualified name): sets run.at to the index of that case among the run's
// selected cases and run.before to the outcome of each case before it (a case with subcases
// counts once, by its worst leaf). False when the suite's cases do not lead up to that case.
bool ResumeOf(const ReportModel& model, const UTF16String& running, Vorn::RunResume& run);

}  // namespace vorn_console
