// The listing for machines that --list-cases writes: the selected cases as JSON.
#pragma once

#include <vector>

#include <Vorn/TestDriver.h>
#include <tessil/UTF16String.h>

namespace vorn_console {

// Returns the cases as JSON Lines, one JSON object per case and line, in their order:
//
//   {"name": "root.Parser.Max", "case": "Max", "suite": "root.Parser", "display": "Parser.Max",
//    "top": "Parser", "file": "Parser.cpp", "line": 12}
//
// (on one line). name is the qualified name (what --run-case takes), case the case's own name,
// suite its suite path, display what "test.list" shows, top the top-level suite (empty for a case
// directly in the root); file and line only where the place is known. Strings are escaped as JSON
// wants (quotes, backslashes, control characters, and a lone surrogate as \uXXXX), and ";", "["
// and "]" as \uXXXX too, so that a line-based reader, CMake's lists among them, can split the
// text into cases, and any name a test can have reads back the same.
UTF16String CaseListJson(const std::vector<Vorn::CaseInfo>& cases);

}  // namespace vorn_console
