// A test module that uses every public member of every public class of the framework. It is built
// against the installed package with undefined symbols forbidden, so a member that a public header
// declares and the library does not give fails this link rather than a test author's load. The
// installed console runs it:
//   Boundary
//     Tree       Nodes, Walk
//     Request    Context, Registry, EntryPoints, Filter
//     Failures   Message, Error
//     Aligned    Plain, Nothrow, Placement   (alignas(64) cases in an alignas(64) suite)
#include <Vorn/VornUnitTesting.h>

#include <cstdint>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

using Vorn::TestContext;

// Writes a line to the running request's stream.
void Say(TestContext& context, const UTF16String& text) { context.TraceOut() << text << std::endl; }

// A case whose body is a plain function.
class Case : public Vorn::TestCaseBase {
 public:
  using Body = void (*)(TestContext&);
  Case(const char* name, Body body) : Vorn::TestCaseBase(name), body_(body) {}
  void Execute(TestContext& context) override { body_(context); }

 private:
  Body body_;
};

// A node of its own kind, derived from Test itself, that no visitor hook knows.
class Marker : public Vorn::Test {
 public:
  explicit Marker(const UTF16String& name) : Vorn::Test(name) {}
  explicit Marker(const Vorn::StdConstString& name) : Vorn::Test(name) {}
  bool Accept(Vorn::TestVisitor&) override { return true; }
};

// Writes every hook as "enter S", "case C" or "leave S", each through the default as well.
class Trace : public Vorn::TestVisitor {
 public:
  explicit Trace(UTF16String& out) : out_(&out) {}

  bool VisitEnter(Vorn::TestSuite& suite) override {
    *out_ += u" enter " + suite.Name();
    return TestVisitor::VisitEnter(suite);
  }
  bool Visit(Vorn::TestCaseBase& testCase) override {
    *out_ += u" case " + testCase.Name();
    return true;
  }
  bool VisitLeave(Vorn::TestSuite& suite) override {
    *out_ += u" leave " + suite.Name();
    return TestVisitor::VisitLeave(suite);
  }

 private:
  UTF16String* out_;
};

void Nodes(TestContext& context) {
  const Case narrow("Narrow", nullptr);
  const Marker wide(UTF16String(u"Wide"));
  const Marker adopted(Vorn::StdConstString::Adoptor::Adopt("Adopted"));
  const Vorn::TestSuite fromString(std::string("FromString"));
  const Vorn::TestSuite fromConst(Vorn::StdConstString::Adoptor::Adopt("FromConst"));
  const Vorn::TestSuite fromLiteral("FromLiteral");
  Say(context, u"names: " + narrow.Name() + u" " + wide.Name() + u" " + adopted.Name() + u" " +
                   fromString.Name() + u" " + fromConst.Name() + u" " + fromLiteral.Name());
}

void Walk(TestContext& context) {
  Vorn::Test* root = new Vorn::TestSuite("Outer");
  auto* outer = static_cast<Vorn::TestSuite*>(root);
  auto* inner = new Vorn::TestSuite("Inner");
  inner->AddTest(new Case("One", nullptr));
  outer->AddTest(inner);
  outer->AddTest(new Marker(UTF16String(u"Marker")));
  outer->AddTest(new Case("Two", nullptr));

  UTF16String walked;
  Trace trace(walked);
  Trace copied(trace);
  copied = trace;
  const bool answer = root->Accept(copied);
  Say(context, u"walk:" + walked + (answer ? u" (true)" : u" (false)"));

  UTF16String single;
  Trace alone(single);
  Vorn::TestCaseBase* lone = new Case("Lone", nullptr);
  lone->Accept(alone);
  Say(context, u"alone:" + single);
  delete lone;
  delete root;
}

void ContextOfTheRun(TestContext& context) {
  Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
  VORN_CHECK(&driver->Context() == &context);
  tessil::UTF16OutputStream& stream = context.TraceOut();
  // The run's stream is the run's: a body may not set another one, not even the same.
  VORN_CHECK_THROWS_AS(context.SetTraceOut(stream), std::logic_error);
  VORN_CHECK(&context.TraceOut() == &stream);
  Say(context, u"the body's context is the driver's");
}

Vorn::Test* MakeBoundary();

void Registry(TestContext& context) {
  // The name is taken, so registering changes nothing; installing during a run is refused.
  Vorn::TestRegistry::RegisterTest(u"Boundary", &MakeBoundary);
  VORN_CHECK_THROWS_AS(Vorn::TestRegistry::InstallRegisteredTests(), std::logic_error);
  Say(context, u"registered again: nothing new to install");
}

// Holds the address in a volatile, so that the link has to resolve it.
template <typename Entry>
bool Resolved(Entry entry) {
  volatile Entry held = entry;
  return held != nullptr;
}

void EntryPoints(TestContext& context) {
  // The console calls these around the run; a body must not. Their addresses are enough for the
  // link to prove they resolve.
  int resolved = 0;
  resolved += Resolved(&Vorn::TestDriver::List);
  resolved += Resolved(&Vorn::TestDriver::Run);
  resolved += Resolved(&Vorn::TestDriver::Terminate);
  resolved += Resolved(&Vorn::UnitTesting::Initialize);
  resolved += Resolved(&Vorn::UnitTesting::Terminate);
  context.TraceOut() << u"entry points resolved: " << resolved << std::endl;
}

// Takes every case that its selection selects by whole segments.
class WholeSegments : public Vorn::TestFilter {
 public:
  void Start(const UTF16String& selection) override {
    TestFilter::Start(selection);
    selection_ = selection;
  }
  bool Accepts(const UTF16String& qualifiedName) override {
    return Selects(selection_, qualifiedName, true);
  }

 private:
  UTF16String selection_;
};

void Filter(TestContext& context) {
  // This run has no filter, and a body may not set one.
  Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
  VORN_CHECK(driver->Filter() == nullptr);
  VORN_CHECK_THROWS_AS(driver->SetFilter(nullptr), std::logic_error);
  WholeSegments filter;
  WholeSegments copy(filter);
  copy = filter;
  Vorn::TestFilter& base = copy;
  base.Start(Vorn::TestFilter::Normalise(u"Boundary.Request"));
  const bool takes = base.Accepts(u"root.Boundary.Request.Filter");
  const bool takesLonger = base.Accepts(u"root.Boundary.RequestX.Filter");
  Say(context, u"filter: " + Vorn::TestFilter::Normalise(u"Boundary") +
                   (takes ? u" takes" : u" refuses") + u" Request.Filter," +
                   (takesLonger ? u" takes" : u" refuses") + u" RequestX.Filter");
}

void Message(TestContext& context) {
  try {
    Vorn::ThrowTestFailure("text", "file", 7, "function");
  } catch (const Vorn::TestFailure& failure) {
    const Vorn::TestFailure copy(failure);
    Vorn::TestFailure assigned(u"replaced");
    assigned = copy;
    Say(context, u"caught: " + assigned.Message());
  }
  VORN_CHECK(1 + 1 == 2);
}

void Error(TestContext& context) {
  try {
    throw Vorn::TestError();
  } catch (const Vorn::TestError&) {
    Say(context, UTF16String(u"caught: ") + Vorn::TestError::Description());
  }
}

bool IsAligned(const void* address, std::size_t alignment) {
  return reinterpret_cast<std::uintptr_t>(address) % alignment == 0;
}

// A case over-aligned by a member of its own and a suite over-aligned by its class; each checks
// the address it was built at.
class AlignedCase : public Vorn::TestCaseBase {
 public:
  explicit AlignedCase(const char* name) : Vorn::TestCaseBase(name) {}
  void Execute(TestContext& context) override {
    VORN_CHECK(IsAligned(this, 64) && IsAligned(block_, 64));
    Say(context, u"aligned at 64: " + Name());
  }

 private:
  alignas(64) unsigned char block_[64] = {};
};

class alignas(64) AlignedSuite : public Vorn::TestSuite {
 public:
  explicit AlignedSuite(const char* name) : Vorn::TestSuite(name) {}
  bool Accept(Vorn::TestVisitor& visitor) override {
    VORN_CHECK(IsAligned(this, 64));
    return Vorn::TestSuite::Accept(visitor);
  }
};

void Placement(TestContext& context) {
  alignas(AlignedCase) unsigned char storage[sizeof(AlignedCase)];
  AlignedCase* placed = new (storage) AlignedCase("Placed");
  VORN_CHECK(static_cast<void*>(placed) == storage);
  placed->~AlignedCase();

  AlignedSuite* suite = new (std::nothrow) AlignedSuite("Nothrow");
  VORN_CHECK(suite != nullptr && IsAligned(suite, 64));
  delete suite;
  Say(context, u"placed and nothrow nodes built");
}

Vorn::Test* MakeBoundary() {
  auto* tree = new Vorn::TestSuite("Tree");
  tree->AddTest(new Case("Nodes", &Nodes));
  tree->AddTest(new Case("Walk", &Walk));

  auto* request = new Vorn::TestSuite("Request");
  request->AddTest(new Case("Context", &ContextOfTheRun));
  request->AddTest(new Case("Registry", &Registry));
  request->AddTest(new Case("EntryPoints", &EntryPoints));
  request->AddTest(new Case("Filter", &Filter));

  auto* failures = new Vorn::TestSuite("Failures");
  failures->AddTest(new Case("Message", &Message));
  failures->AddTest(new Case("Error", &Error));

  auto* aligned = new AlignedSuite("Aligned");
  aligned->AddTest(new AlignedCase("Plain"));
  aligned->AddTest(new (std::nothrow) AlignedCase("Nothrow"));
  aligned->AddTest(new Case("Placement", &Placement));

  auto* boundary = new Vorn::TestSuite("Boundary");
  boundary->AddTest(tree);
  boundary->AddTest(request);
  boundary->AddTest(failures);
  boundary->AddTest(aligned);
  return boundary;
}

const Vorn::TestRegistration registration("Boundary", &MakeBoundary);

}  // namespace
