// The composite node of the test tree.
#pragma once

#include <cstddef>
#include <string>

#include "Vorn/Test.h"

namespace Vorn {
namespace detail {

// The child list of a suite, declared here only because the suite holds it by value; nothing
// outside the framework uses it. An array of node pointers that grows by half its capacity. It
// does not own the nodes; the suite deletes them.
class TestArray {
 public:
  TestArray() noexcept = default;
  // Builds an empty list that refuses to grow beyond maxSize entries.
  explicit TestArray(std::size_t maxSize) noexcept : maxSize_(maxSize) {}
  TestArray(const TestArray&) = delete;
  TestArray& operator=(const TestArray&) = delete;
  ~TestArray();

  // Appends test; throws std::length_error("vector<T> too long") at the maximum size and
  // std::bad_alloc when memory runs out, leaving the list unchanged in both cases.
  void PushBack(Test* test);
  // Empties the list and frees its storage; the nodes are not deleted.
  void Clear() noexcept;

  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return capacity_; }
  Test* const* begin() const { return data_; }
  Test* const* end() const { return data_ + size_; }

  // Returns the most entries any list may hold.
  static std::size_t MaxSize();

 private:
  Test** data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t maxSize_ = MaxSize();
};

}  // namespace detail

// A named, ordered list of child nodes, walked depth first in the order of adding. The suite owns
// its children and deletes them, first to last, when it is destroyed.
class VORNUNITTESTING_API TestSuite : public Test {
 public:
  // Names the suite with the narrow text, up to its first zero character.
  explicit TestSuite(const std::string& name);
  explicit TestSuite(const StdConstString& name);
  // Names the suite with the UTF-16 text, any characters; as a case may be named.
  explicit TestSuite(const UTF16String& name);
  // Names the suite with a literal; the same as the std::string constructor.
  explicit TestSuite(const char* name) : TestSuite(std::string(name)) {}
  ~TestSuite() override;

  // Appends test as the last child and takes ownership of it. A null pointer is not added.
  // Throws std::bad_alloc or std::length_error, leaving the suite unchanged and the test with the
  // caller.
  void AddTest(Test* test);

  // Walks the suite: VisitEnter, the children while they answer true, then VisitLeave, whose
  // answer is the result.
  bool Accept(TestVisitor& visitor) override;

 private:
  detail::TestArray children_;
};

}  // namespace Vorn
