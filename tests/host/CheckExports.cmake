# Checks the dynamic symbol table of the framework's shared library: the public interface is
# exported and the internal classes are not. Run with -DNM=<nm> -DLIBRARY=<library>.
execute_process(
  COMMAND ${NM} -DC --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}: ${errors}")
endif()

# Keep the names only: "address type name".
string(REGEX REPLACE "(^|\n)[0-9a-fA-F]* *[A-Za-z] " "\\1" symbols "${symbols}")
string(REPLACE ";" "\\;" symbols "${symbols}")
string(REPLACE "\n" ";" symbols "${symbols}")

set(failures "")

# Public functions and types a test module or a host reaches through the library.
set(required
  "Vorn::TestDriver::Instance()"
  "Vorn::TestDriver::Terminate()"
  "Vorn::TestDriver::Context()"
  "Vorn::TestDriver::List("
  "Vorn::TestDriver::Run("
  "Vorn::TestDriver::SetFilter(Vorn::TestFilter*)"
  "Vorn::TestDriver::Filter() const"
  "Vorn::TestFilter::Normalise("
  "Vorn::TestFilter::Selects("
  "Vorn::TestFilter::Start("
  "Vorn::TestNames::Matches("
  "Vorn::TestDriver::SetShuffle("
  "Vorn::TestDriver::Shuffle() const"
  "Vorn::TestDriver::SetKeepGoing(bool)"
  "Vorn::TestDriver::KeepGoing() const"
  "Vorn::TestDriver::ResumeNextRun(Vorn::RunResume)"
  "Vorn::TestTags::Of("
  "Vorn::TestTags::Has("
  "typeinfo for Vorn::TestTags"
  "typeinfo for Vorn::TestFilter"
  "Vorn::TestDriver::AddListener(Vorn::TestListener*)"
  "Vorn::TestDriver::RemoveListener(Vorn::TestListener*)"
  "Vorn::RunStart::SelectedCount() const"
  "Vorn::RunStart::SelectedCaseNames() const"
  "Vorn::RunStart::VisitSelectedCases(Vorn::SelectedCaseVisitor&) const"
  "Vorn::TestListener::OnCaseEnd(Vorn::CaseResult const&)"
  "Vorn::TestContext::SetTraceOut("
  "Vorn::TestContext::TraceOut() const"
  "Vorn::ThrowTestFailure(char const*, char const*, int, char const*)"
  "Vorn::TestRegistry::RegisterTest("
  "Vorn::TestRegistry::InstallRegisteredTests()"
  "Vorn::UnitTesting::Initialize()"
  "Vorn::UnitTesting::Terminate()"
  "Vorn::TestCaseBase::TestCaseBase(Vorn::StdConstString const&)"
  "Vorn::TestCaseBase::TestCaseBase(char const*)"
  "Vorn::TestCaseBase::Accept(Vorn::TestVisitor&)"
  "Vorn::TestCaseBase::~TestCaseBase()"
  "Vorn::TestSuite::TestSuite(std::__cxx11::basic_string<char"
  "Vorn::TestSuite::AddTest(Vorn::Test*)"
  "Vorn::TestSuite::Accept(Vorn::TestVisitor&)"
  "Vorn::TestVisitor::VisitEnter(Vorn::TestSuite&)"
  "Vorn::TestVisitor::VisitLeave(Vorn::TestSuite&)"
  "Vorn::TestFailure::Message"
  "Vorn::TestError::Description()"
  "typeinfo for Vorn::TestFailure"
  "typeinfo for Vorn::TestError"
  "typeinfo for Vorn::TestCaseBase"
  "typeinfo for Vorn::TestSuite"
  "typeinfo for Vorn::TestVisitor"
  "vtable for Vorn::TestVisitor"
  "typeinfo for Vorn::TestListener"
  "vtable for Vorn::TestListener"
  "Vorn::TestDriver::SetBodyRunner(Vorn::BodyRunner*)"
  "Vorn::TestDriver::ForgetRequestInFork()"
  "typeinfo for Vorn::BodyRunner"
  "vtable for Vorn::BodyRunner")
foreach(name IN LISTS required)
  set(found FALSE)
  foreach(symbol IN LISTS symbols)
    string(FIND "${symbol}" "${name}" at)
    if(at EQUAL 0)
      set(found TRUE)
      break()
    endif()
  endforeach()
  if(NOT found)
    string(APPEND failures "  not exported: ${name}\n")
  endif()
endforeach()

# Internal classes and members; a match anywhere in a symbol's name is a leak.
set(forbidden
  "Vorn::TestQualifier"
  "Vorn::TestLister"
  "Vorn::TestRunner"
  "Vorn::TestTimer"
  "Vorn::PathTokenizer"
  "Vorn::Commands::"
  "Vorn::Constants::"
  "Vorn::Contract::"
  "Vorn::TestLog"
  "Vorn::detail::TestArray"
  "Vorn::detail::InternalAccess"
  "Vorn::TestDriver::Root"
  "Vorn::RunEvents"
  "Vorn::SelectedCases"
  "Vorn::SelectionPath"
  "Vorn::TestDriver::AddTest"
  "Vorn::TestDriver::TestDriver"
  "Vorn::TestDriver::~TestDriver"
  "Vorn::TestContext::TestContext"
  "Vorn::TestContext::~TestContext"
  "Vorn::TestContext::Select("
  "Vorn::TestContext::IsSelected"
  "Vorn::TestContext::Covers"
  "Vorn::TestContext::StartFilter"
  "Vorn::IsFoldedPrefix"
  "Vorn::TestContext::Reset"
  "Vorn::TestContext::RecordPass"
  "Vorn::TestContext::RecordFailure"
  "Vorn::TestContext::SetTerminated"
  "Vorn::TestContext::Terminated"
  "Vorn::TestContext::SetVerbose"
  "Vorn::TestContext::Verbose"
  "Vorn::TestContext::PrintSummary"
  "Vorn::PrintBanner")
foreach(symbol IN LISTS symbols)
  foreach(name IN LISTS forbidden)
    string(FIND "${symbol}" "${name}" at)
    if(NOT at EQUAL -1)
      string(APPEND failures "  exported: ${symbol}\n")
      break()
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "The exports of ${LIBRARY} are not its public interface:\n${failures}")
endif()
