#include "core/fields.hpp"

#include <algorithm>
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
