// The composite node of the test tree and its child list.
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "Vorn/TestSuite.h"

namespace Vorn {
namespace detail {

TestArray::~TestArray() { ::operator delete(data_); }

std::size_t TestArray::MaxSize() {
  const std::size_t byPointer = std::numeric_limits<std::size_t>::max() / sizeof(Test*);
  const auto byDifference = static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max());
  return byPointer < byDifference ? byPointer : byDifference;
}

void TestArray::PushBack(Test* test) {
  if (size_ == capacity_) {
    if (size_ >= maxSize_) throw std::length_error("vector<T> too long");
    const std::size_t needed = size_ + 1;
    // Grow by half the capacity, at least to the size needed, at most to the maximum.
    std::size_t grown = capacity_ > maxSize_ - capacity_ / 2 ? maxSize_ : capacity_ + capacity_ / 2;
    if (grown < needed) grown = needed;
    auto** data = static_cast<Test**>(::operator new(grown * sizeof(Test*)));
    if (size_ != 0) std::memcpy(data, data_, size_ * sizeof(Test*));
    ::operator delete(data_);
    data_ = data;
    capacity_ = grown;
  }
  data_[size_++] = test;
}

}  // namespace detail

TestSuite::TestSuite(const std::string& name) : Test(StdConstString(name.c_str())) {}

TestSuite::TestSuite(const StdConstString& name) : Test(name) {}

TestSuite::~TestSuite() {
  for (Test* child : children_) delete child;
}

void TestSuite::AddTest(Test* test) {
  if (test == nullptr) return;
  children_.PushBack(test);
}

bool TestSuite::Accept(TestVisitor& visitor) {
  if (visitor.VisitEnter(*this)) {
    for (Test *const *child = children_.begin(), *const *end = children_.end(); child != end;
         ++child) {
      if (!(*child)->Accept(visitor)) break;
    }
  }
  return visitor.VisitLeave(*this);
}

}  // namespace Vorn
