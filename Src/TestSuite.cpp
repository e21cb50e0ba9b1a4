// The composite node of the test tree and its child list.
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "Vorn/TestSuite.h"

namespace Vorn {
namespace {

// A stack whose first N entries live inside it and only deeper ones on the heap, so that walking
// and destroying an ordinary tree allocates nothing.
template <typename T, std::size_t N>
class InlineStack {
 public:
  InlineStack() = default;
  InlineStack(const InlineStack&) = delete;
  InlineStack& operator=(const InlineStack&) = delete;

  bool Empty() const { return size_ == 0; }
  T& Top() { return size_ <= N ? inline_[size_ - 1] : spill_.back(); }

  // Throws std::bad_alloc when memory runs out, leaving the stack unchanged; never after a
  // successful Reserve for the entry.
  void Push(const T& entry) {
    if (size_ < N) {
      inline_[size_] = entry;
    } else {
      spill_.push_back(entry);
    }
    ++size_;
  }

  void Pop() {
    if (size_ > N) spill_.pop_back();
    --size_;
  }

  // Makes room for count more entries; answers false, changing nothing, when memory runs out.
  bool Reserve(std::size_t count) noexcept {
    if (count <= N - (size_ < N ? size_ : N)) return true;
    const std::size_t needed = size_ + count - N;
    if (needed <= spill_.capacity()) return true;
    try {
      // At least doubled, so that many small reservations cost linear time.
      spill_.reserve(needed > 2 * spill_.capacity() ? needed : 2 * spill_.capacity());
    } catch (...) {
      return false;
    }
    return true;
  }

 private:
  T inline_[N];
  std::size_t size_ = 0;
  std::vector<T> spill_;
};

constexpr std::size_t kInlineDepth = 32;

// A suite being walked or destroyed, with the bounds of its children still to go.
struct SuiteFrame {
  TestSuite* suite;
  Test* const* next;
  Test* const* end;
};

// Tells whether node is exactly a TestSuite: its Accept is the walk below and its destructor only
// deletes its children. A class derived from TestSuite may do more in either. Every plain suite
// gets its type from the constructors here, so the one type_info object is compared by address,
// which costs the walk next to nothing per case; should some build hold a second copy, its suites
// would merely be walked through their own Accept.
bool IsPlainSuite(const Test& node) { return &typeid(node) == &typeid(TestSuite); }

#if defined(__GNUC__) || defined(__clang__)
#define VORN_NOINLINE __attribute__((noinline))
#else
#define VORN_NOINLINE
#endif

// Appends test to a full child array of size entries and room for capacity, moving them into a
// larger one and freeing the old. Kept out of line, and called last, so that an append with room
// to spare saves and restores no registers. Throws, changing nothing, as TestArray::PushBack
// documents.
VORN_NOINLINE void GrowAndAppend(Test**& data, std::size_t& size, std::size_t& capacity,
                                 std::size_t maxSize, Test* test) {
  if (size >= maxSize) throw std::length_error("vector<T> too long");
  const std::size_t needed = size + 1;
  // Grow by half the capacity, at least to the size needed, at most to the maximum.
  std::size_t grown = capacity > maxSize - capacity / 2 ? maxSize : capacity + capacity / 2;
  if (grown < needed) grown = needed;
  auto** moved = static_cast<Test**>(::operator new(grown * sizeof(Test*)));
  if (size != 0) std::memcpy(moved, data, size * sizeof(Test*));
  ::operator delete(data);
  data = moved;
  capacity = grown;
  data[size++] = test;
}

}  // namespace

namespace detail {

TestArray::~TestArray() { ::operator delete(data_); }

void TestArray::Clear() noexcept {
  ::operator delete(data_);
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

std::size_t TestArray::MaxSize() {
  const std::size_t byPointer = std::numeric_limits<std::size_t>::max() / sizeof(Test*);
  const auto byDifference = static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max());
  return byPointer < byDifference ? byPointer : byDifference;
}

void TestArray::PushBack(Test* test) {
  if (size_ == capacity_) {
    GrowAndAppend(data_, size_, capacity_, maxSize_, test);
    return;
  }
  data_[size_++] = test;
}

}  // namespace detail

TestSuite::TestSuite(const std::string& name) : Test(StdConstString(name.c_str())) {}

TestSuite::TestSuite(const StdConstString& name) : Test(name) {}

TestSuite::TestSuite(const UTF16String& name) : Test(name) {}

TestSuite::~TestSuite() {
  // A child that is a plain suite gets a frame here instead of a call of its destructor, so that a
  // tree of any depth is destroyed without recursion, in the same order: first to last, each
  // subtree before the next sibling, a suite after its children. Any other node is deleted through
  // its own destructor, and so is a plain suite that finds no room for its frame.
  InlineStack<SuiteFrame, kInlineDepth> frames;
  frames.Push(SuiteFrame{this, children_.begin(), children_.end()});
  for (;;) {
    SuiteFrame& frame = frames.Top();
    TestSuite* child = nullptr;
    // The bounds are kept in locals while the loop deletes nodes, which cannot reach the frames;
    // the frame learns where it stopped before Reserve may move it.
    Test* const* next = frame.next;
    Test* const* const end = frame.end;
    while (next != end) {
      Test* const node = *next++;
      if (node == nullptr) continue;
      if (IsPlainSuite(*node)) {
        frame.next = next;
        if (frames.Reserve(1)) {
          child = static_cast<TestSuite*>(node);
          break;
        }
      }
      delete node;
    }
    if (child != nullptr) {
      // Pushing may move the frames: frame is not used after this.
      frames.Push(SuiteFrame{child, child->children_.begin(), child->children_.end()});
      continue;
    }
    TestSuite* const done = frame.suite;
    frames.Pop();
    if (frames.Empty()) return;
    // Its children are gone: the suite has nothing left to delete.
    done->children_.Clear();
    delete done;
  }
}

void TestSuite::AddTest(Test* test) {
  if (test == nullptr) return;
  children_.PushBack(test);
}

bool TestSuite::Accept(TestVisitor& visitor) {
  // The walk keeps one frame per suite entered: the suite and the bounds of its children still to
  // visit, taken once when VisitEnter answered true (empty when it answered false). A child that
  // is a plain suite gets a frame here instead of a call of its Accept, which would do the same
  // on the machine stack; any other node is reached through its own Accept. The hooks are called
  // in the same order with the same answers either way, and a tree of any depth fits.
  InlineStack<SuiteFrame, kInlineDepth> frames;
  const auto enter = [&frames, &visitor](TestSuite& suite) {
    // The frame is made before the hook, so that running out of memory calls no hook at all.
    frames.Push(SuiteFrame{&suite, nullptr, nullptr});
    if (visitor.VisitEnter(suite)) {
      SuiteFrame& frame = frames.Top();
      frame.next = suite.children_.begin();
      frame.end = suite.children_.end();
    }
  };

  enter(*this);
  for (;;) {
    SuiteFrame& frame = frames.Top();
    TestSuite* child = nullptr;
    // The bounds are kept in locals while the children are visited, which cannot reach the frames.
    Test* const* next = frame.next;
    Test* const* const end = frame.end;
    while (next != end) {
      Test& node = **next++;
      if (IsPlainSuite(node)) {
        child = static_cast<TestSuite*>(&node);
        break;
      }
      if (!node.Accept(visitor)) next = end;
    }
    frame.next = next;
    if (child != nullptr) {
      enter(*child);
      continue;
    }
    const bool answer = visitor.VisitLeave(*frame.suite);
    frames.Pop();
    if (frames.Empty()) return answer;
    // A child suite that answers false ends its parent's loop, as any other child does.
    if (!answer) {
      SuiteFrame& parent = frames.Top();
      parent.next = parent.end;
    }
  }
}

}  // namespace Vorn
