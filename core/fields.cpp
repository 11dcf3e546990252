#include "core/fields.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace core {
namespace {

// A field 2 longer than this leaves with its line's storage rather than as
// a copy, so a huge field is never held twice.
constexpr std::size_t kCopyLimit = 4096;

// Past the run of blanks at p, eight at a time while the run is long.
const char* SkipBlanks(const char* p, const char* end) {
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020u;
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (word != kEightBlanks) break;
    p += 8;
  }
  while (p < end && *p == ' ') ++p;
  return p;
}

// The blank that ends the field at p, or end. Flags and coordinates are a
// few characters, so the first ones are looked at one by one.
const char* FieldEnd(const char* p, const char* end) {
  for (int i = 0; i < 8; ++i, ++p) {
    if (p == end || *p == ' ') return p;
  }
  const void* blank = std::memchr(p, ' ', static_cast<std::size_t>(end - p));
  return blank != nullptr ? static_cast<const char*>(blank) : end;
}

// Four usual flags at once: whether the eight bytes at p are four fields of
// one character each with one blank after each ("1 0 1 1 "), and if so
// whether each of them is "1", into flags[0..3].
bool FourFlags(const char* p, unsigned char* flags) {
  constexpr std::uint64_t kBlanksBetween = 0x2000200020002000u;  // bytes 1, 3, 5, 7
  constexpr std::uint64_t kOddBytes = 0xFF00FF00FF00FF00u;
  constexpr std::uint64_t kEvenHighs = 0x0080008000800080u;      // bytes 0, 2, 4, 6
  constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  // Byte i of the line as byte i of the word, on either byte order.
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  // The high bit of each byte that differs from the same byte of `pattern`,
  // exactly (no carry crosses a byte).
  const auto differs = [&](std::uint64_t pattern) {
    const std::uint64_t x = word ^ pattern;
    return ((x & kLows) + kLows) | x;
  };
  if ((word & kOddBytes) != kBlanksBetween || (differs(0x2020202020202020u) & kEvenHighs) != kEvenHighs) {
    return false;
  }
  // The four flags, 0 or 1 in bytes 0, 2, 4, 6, moved together into bytes
  // 0 to 3 and stored at once (in the line's byte order).
  std::uint64_t ones = (~differs(0x3131313131313131u) & kEvenHighs) >> 7;
  ones = (ones | ones >> 8) & 0x0000FFFF0000FFFFu;
  auto four = static_cast<std::uint32_t>(ones | ones >> 16);
  if constexpr (std::endian::native == std::endian::big) four = __builtin_bswap32(four);
  std::memcpy(flags, &four, sizeof four);
  return true;
}

}  // namespace

Fields::Fields(std::size_t capacity)
    : capacity_(capacity),
      one_(capacity == kUnboundedFields ? 1 : capacity + 1, 0) {}

void Fields::Grow(std::size_t c) {
  one_.resize(std::max(c + 1, 2 * one_.size()), 0);
}

std::span<const unsigned char> Fields::Ones(std::size_t last) {
  if (last > capacity_) textio::RunError(textio::err::kSubscriptOutOfRange);
  if (last >= one_.size()) Grow(last);
  return std::span<const unsigned char>(one_).first(last + 1);
}

void Fields::Set(std::size_t c, std::string_view text) {
  one_[c] = text.size() == 1 && text[0] == '1';
  if (c == 1) {
    first_ = text;
  } else if (c == 2) {
    second_ = text;
    second_in_line_ = true;
  }
}

void SplitFields(std::string_view line, Fields& fields) {
  const char* p = line.data();
  const char* const end = p + line.size();
  // Held here: the flags' stores would otherwise make the compiler read the
  // fields' own members again after each one.
  const std::size_t capacity = fields.capacity_;
  unsigned char* one = fields.one_.data();
  std::size_t room = fields.one_.size();
  std::size_t c = 0;
  while (c < capacity) {
    ++c;
    if (c >= room) [[unlikely]] {
      fields.Grow(c);
      one = fields.one_.data();
      room = fields.one_.size();
    }
    if (c >= 3 && c + 3 <= capacity && c + 3 < room && end - p >= 8 && FourFlags(p, one + c)) {
      // Four usual flags, fields c..c+3, as four of the steps below.
      c += 3;
      p += 8;
      continue;
    }
    if (c >= 3 && end - p >= 2 && p[0] != ' ' && p[1] == ' ') {
      // The usual flag: one character, then one blank.
      one[c] = p[0] == '1';
      p += 2;
      continue;
    }
    p = SkipBlanks(p, end);
    if (p == end) {
      // Only blanks were left (or nothing): they make one last, empty field.
      fields.Set(c, std::string_view());
      break;
    }
    const char* const blank = FieldEnd(p, end);
    fields.Set(c, std::string_view(p, static_cast<std::size_t>(blank - p)));
    if (blank == end) break;
    p = blank + 1;
  }
  fields.count_ = c;
}

void Fields::Keep(std::string& line) {
  first_ = std::string_view();
  if (!second_in_line_) return;
  second_in_line_ = false;
  const bool in_line = second_.data() >= line.data() &&
                       second_.data() + second_.size() <= line.data() + line.size();
  if (second_.size() <= kCopyLimit || !in_line) {
    kept_.assign(second_);
  } else {
    // The field moves to the front of the line's own storage.
    const std::size_t offset = static_cast<std::size_t>(second_.data() - line.data());
    const std::size_t length = second_.size();
    kept_ = std::move(line);
    kept_.erase(0, offset);
    kept_.resize(length);
    line.clear();
  }
  second_ = kept_;
}

}  // namespace core
