// Describing what was thrown, also when asking it for its text throws.
#include "Vorn/ExceptionDescription.h"

#include <string>
#include <string_view>

#include <tessil/UTF16String.h>

#include "Vorn/ValuePrinter.h"

namespace Vorn {
namespace detail {
namespace {

// Below this depth a text is asked for; a What() that throws is described once more, and what
// its own exception's what() throws only by type.
constexpr int kTextDepth = 2;

// Returns what the exception's own text call returned; throws what that call throws.
const char* OwnText(const CaughtException& caught) {
  if (caught.kind == ErrorKind::kException) {
    return static_cast<const Exception*>(caught.object)->What();
  }
  return static_cast<const std::exception*>(caught.object)->what();
}

// Sets what to the narrow text of an Exception or a standard exception, or to why there is none.
void SetNarrowText(const CaughtException& caught, std::string& what) {
  const char* call = caught.kind == ErrorKind::kException ? "What()" : "what()";
  const char* text = nullptr;
  try {
    text = OwnText(caught);
  } catch (...) {
    const ExceptionDescription inner = DescribeCurrentException(caught.depth + 1);
    what = call;
    what += " threw ";
    what += inner.type.empty() ? "an exception of unknown type" : inner.type;
    if (!inner.what.empty()) {
      what += ": ";
      what += ValueText(std::string_view(inner.what));
    }
    return;
  }
  if (text == nullptr) {
    what = call;
    what += " returned null";
    return;
  }
  const std::string_view view(text);
  if (tessil::utility::IsValidUTF8(view)) {
    what.assign(view);
  } else {
    what = call;
    what += " returned invalid UTF-8: ";
    what += ValueText(view);
  }
}

}  // namespace

void DescribeCaught(const CaughtException& caught, ExceptionDescription& description) {
  description.kind = caught.kind;
  description.type.clear();
  description.what.clear();
  if (caught.type != nullptr) {
    description.type = tessil::utility::TypeName(*caught.type);
  } else if (caught.kind == ErrorKind::kTestFailure) {
    description.type = tessil::utility::TypeName(typeid(TestFailure));
  } else if (caught.kind == ErrorKind::kTestError) {
    description.type = tessil::utility::TypeName(typeid(TestError));
  }
  switch (caught.kind) {
    case ErrorKind::kTestFailure:
      description.what =
          tessil::utility::UTF16ToUTF8(static_cast<const TestFailure*>(caught.object)->Message());
      break;
    case ErrorKind::kTestError: {
      const char16_t* text = TestError::Description();
      tessil::utility::AppendUTF16AsUTF8(text, std::char_traits<char16_t>::length(text),
                                         description.what);
      break;
    }
    case ErrorKind::kException:
    case ErrorKind::kStandardException:
      if (caught.depth < kTextDepth) SetNarrowText(caught, description.what);
      break;
    case ErrorKind::kNone:
    case ErrorKind::kOther:
      break;
  }
}

}  // namespace detail
}  // namespace Vorn
