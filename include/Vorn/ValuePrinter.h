// How a check prints the values it compares: ValuePrinter, its customisation point, and ValueText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Vorn/Export.h"

namespace Vorn {

// Prints a value of type T as UTF-8 text for a failure message. Specialise it for a type of your
// own to choose how its values print; the specialisation is used wherever such a value appears,
// also as an element of a container, a pair, a tuple or an optional:
//
//   template <>
//   struct Vorn::ValuePrinter<geo::Point> {
//     static void Print(std::ostream& out, const geo::Point& p) { out << '(' << p.x << ", " << p.y
//     << ')'; }
//   };
//
// Without a specialisation, a value prints by the first rule that fits its type:
//   bool                          true, false
//   char                          'a', quoted, escaped as in C ('\n', '\x01', '\''); a byte of
//                                 0x80 and above as '\xe9'
//   char16_t, char32_t, wchar_t   u'é', U'é', L'é' (UTF-16, UTF-32, wide), escaped the same way
//   other integers                decimal; signed char and unsigned char count as integers
//   floating point                the shortest text that reads back as the same value: 0.1, 1e+20
//   narrow text                   "text": std::string, std::string_view, char pointers and arrays,
//                                 anything that converts to std::string_view; read as UTF-8 and
//                                 quoted; control characters (C0, DEL, C1) and '"' and '\'
//                                 escaped; a byte that is not part of valid UTF-8 as \xHH
//   UTF-16, UTF-32, wide text     u"text", U"text", L"text": the UTF-16 (UTF16String and
//                                 std::u16string too), UTF-32 or wide strings, views, pointers
//                                 and arrays, written as UTF-8 and escaped the same way; a lone
//                                 surrogate as \ud800
//   nullptr, null pointers        nullptr
//   other pointers                the address in hexadecimal: 0x7ffd5c80
//   a type with operator<< to std::ostream   whatever that operator writes
//   enumerations                  the underlying number
//   std::optional                 nullopt, optional(5)
//   ranges (begin and end)        {1, 2, 3}; a map's elements are pairs: {(1, "a"), (2, "b")}
//   std::pair, std::tuple         (1, "a"), ()
//   anything else                 its bytes in hexadecimal: <4 bytes: 01 00 00 00>
// A printed value longer than 1024 bytes is cut there (never inside a UTF-8 character) and ends
// with the marker "...(cut)"; a range prints at most its first 1024 elements.
// Enable lets a partial specialisation cover a family of types, through std::enable_if_t.
template <typename T, typename Enable = void>
struct ValuePrinter;

namespace detail {

// Printing of the common types, out of line so that a test module compiles none of it.
VORNUNITTESTING_API void PrintBool(std::ostream& out, bool value);
VORNUNITTESTING_API void PrintSigned(std::ostream& out, long long value);
VORNUNITTESTING_API void PrintUnsigned(std::ostream& out, unsigned long long value);
VORNUNITTESTING_API void PrintFloating(std::ostream& out, float value);
VORNUNITTESTING_API void PrintFloating(std::ostream& out, double value);
VORNUNITTESTING_API void PrintFloating(std::ostream& out, long double value);
VORNUNITTESTING_API void PrintChar(std::ostream& out, char value);
VORNUNITTESTING_API void PrintChar(std::ostream& out, char16_t value);
VORNUNITTESTING_API void PrintChar(std::ostream& out, char32_t value);
VORNUNITTESTING_API void PrintChar(std::ostream& out, wchar_t value);
VORNUNITTESTING_API void PrintText(std::ostream& out, std::string_view text);
VORNUNITTESTING_API void PrintText(std::ostream& out, std::u16string_view text);
VORNUNITTESTING_API void PrintText(std::ostream& out, std::u32string_view text);
VORNUNITTESTING_API void PrintText(std::ostream& out, std::wstring_view text);
VORNUNITTESTING_API void PrintNull(std::ostream& out);
VORNUNITTESTING_API void PrintAddress(std::ostream& out, std::uintptr_t address);
VORNUNITTESTING_API void PrintBytes(std::ostream& out, const void* bytes, std::size_t size);
// Writes the separator between two elements, or "..." and answers false when the range has
// shown as many elements as a printed value can hold.
VORNUNITTESTING_API bool PrintSeparator(std::ostream& out, std::size_t index);

// A printer of one value behind a pointer, so that the out-of-line code sees no template.
using PrintFunction = void (*)(std::ostream& out, const void* value);

template <typename T>
void PrintErased(std::ostream& out, const void* value) {
  ValuePrinter<T>::Print(out, *static_cast<const T*>(value));
}

// Returns what print writes for value, cut to the length of a printed value.
VORNUNITTESTING_API std::string PrintedText(PrintFunction print, const void* value);

template <typename T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

template <typename T>
constexpr bool kIsCharType = std::is_same_v<T, char> || std::is_same_v<T, char16_t> ||
                             std::is_same_v<T, char32_t> || std::is_same_v<T, wchar_t>;

// The character type when T is a pointer to one of the character types, otherwise void.
template <typename T>
using TextPointerChar =
    std::conditional_t<std::is_pointer_v<T> &&
                           kIsCharType<std::remove_cv_t<std::remove_pointer_t<T>>>,
                       std::remove_cv_t<std::remove_pointer_t<T>>, void>;

// The character type when T is an array of one of the character types, otherwise void.
template <typename T>
using TextArrayChar = std::conditional_t<std::is_array_v<T> && std::rank_v<T> == 1 &&
                                             kIsCharType<std::remove_cv_t<std::remove_extent_t<T>>>,
                                         std::remove_cv_t<std::remove_extent_t<T>>, void>;

template <typename T, typename = void>
struct HasStreamOutput : std::false_type {};
template <typename T>
struct HasStreamOutput<
    T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

template <typename T, typename = void>
struct IsRange : std::false_type {};
template <typename T>
struct IsRange<T, std::void_t<decltype(std::begin(std::declval<const T&>())),
                              decltype(std::end(std::declval<const T&>()))>> : std::true_type {};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsTuple : std::false_type {};
template <typename... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};
template <typename A, typename B>
struct IsTuple<std::pair<A, B>> : std::true_type {};

template <typename T>
void PrintElement(std::ostream& out, const T& value) {
  ValuePrinter<Plain<T>>::Print(out, value);
}

template <typename Tuple, std::size_t... I>
void PrintTuple(std::ostream& out, [[maybe_unused]] const Tuple& tuple, std::index_sequence<I...>) {
  out << '(';
  ((out << (I == 0 ? "" : ", "), PrintElement(out, std::get<I>(tuple))), ...);
  out << ')';
}

template <typename Range>
void PrintRange(std::ostream& out, const Range& range) {
  out << '{';
  std::size_t index = 0;
  for (const auto& element : range) {
    if (!PrintSeparator(out, index++)) break;
    PrintElement(out, element);
  }
  out << '}';
}

template <typename Char>
void PrintTextPointer(std::ostream& out, const Char* text) {
  if (text == nullptr) {
    PrintNull(out);
  } else {
    PrintText(out, std::basic_string_view<Char>(text));
  }
}

// The rules of ValuePrinter's primary template, in their order.
template <typename T>
void PrintDefault(std::ostream& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    PrintBool(out, value);
  } else if constexpr (kIsCharType<T>) {
    PrintChar(out, value);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    PrintSigned(out, value);
  } else if constexpr (std::is_integral_v<T>) {
    PrintUnsigned(out, value);
  } else if constexpr (std::is_floating_point_v<T>) {
    PrintFloating(out, value);
  } else if constexpr (std::is_null_pointer_v<T>) {
    PrintNull(out);
  } else if constexpr (!std::is_void_v<TextPointerChar<T>>) {
    PrintTextPointer<TextPointerChar<T>>(out, value);
  } else if constexpr (!std::is_void_v<TextArrayChar<T>>) {
    // Up to the first zero, and never past the end of the array.
    using Char = TextArrayChar<T>;
    std::size_t length = 0;
    while (length < std::extent_v<T> && value[length] != Char()) ++length;
    PrintText(out, std::basic_string_view<Char>(value, length));
  } else if constexpr (std::is_array_v<T>) {
    // Before operator<<, which would take the array for the address it decays to.
    PrintRange(out, value);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    PrintText(out, std::string_view(value));
  } else if constexpr (std::is_convertible_v<const T&, std::u16string_view>) {
    PrintText(out, std::u16string_view(value));
  } else if constexpr (std::is_convertible_v<const T&, std::u32string_view>) {
    PrintText(out, std::u32string_view(value));
  } else if constexpr (std::is_convertible_v<const T&, std::wstring_view>) {
    PrintText(out, std::wstring_view(value));
  } else if constexpr (std::is_pointer_v<T>) {
    if (value == nullptr) {
      PrintNull(out);
    } else {
      // A function pointer does not convert to void*; its bits are the address all the same.
      std::uintptr_t address = 0;
      std::memcpy(&address, &value, sizeof value < sizeof address ? sizeof value : sizeof address);
      PrintAddress(out, address);
    }
  } else if constexpr (HasStreamOutput<T>::value) {
    out << value;
  } else if constexpr (std::is_enum_v<T>) {
    PrintDefault(out, static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (IsOptional<T>::value) {
    if (value.has_value()) {
      out << "optional(";
      PrintElement(out, *value);
      out << ')';
    } else {
      out << "nullopt";
    }
  } else if constexpr (IsRange<T>::value) {
    PrintRange(out, value);
  } else if constexpr (IsTuple<T>::value) {
    PrintTuple(out, value, std::make_index_sequence<std::tuple_size<T>::value>());
  } else {
    PrintBytes(out, &value, sizeof value);
  }
}

}  // namespace detail

template <typename T, typename Enable>
struct ValuePrinter {
  // Writes value to out by the rules above.
  static void Print(std::ostream& out, const T& value) { detail::PrintDefault(out, value); }
};

// Returns value as a failure message prints it, cut to at most 1024 bytes and the marker.
template <typename T>
std::string ValueText(const T& value) {
  return detail::PrintedText(&detail::PrintErased<T>, &value);
}

}  // namespace Vorn
