#include "textio/format/parsenumber.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "textio/run/runerror.hpp"

namespace textio {
namespace {

constexpr std::size_t kScanLimit = 255;
constexpr int kMaxSignificant = 18;  // 10^18 < 2^63: the digits fit in 64 bits
constexpr int kExponentClamp = 100000;  // far beyond any 64-bit magnitude

// The characters that a decimal number skips wherever they stand.
bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of a digit in a base up to 16, or -1.
int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (Upper(c) >= 'A' && Upper(c) <= 'F') v = Upper(c) - 'A' + 10;
  return v < base ? v : -1;
}

// The scanned part of the text, read left to right.
class Cursor {
 public:
  explicit Cursor(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n')) ++start;
    text_ = text.substr(start, kScanLimit);
    text_ = text_.substr(0, text_.find('\0'));
  }
  // The next character, or NUL at the end.
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  // The next character after skipping blanks, tabs, line feeds and carriage returns.
  char PeekSkipping() {
    while (at_ < text_.size() && IsSkipped(text_[at_])) ++at_;
    return Peek();
  }
  void Advance() { ++at_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool FitsInteger(double v) { return v >= -32768.0 && v <= 32767.0; }
bool FitsLong(double v) { return v >= -2147483648.0 && v <= 2147483647.0; }

// Consumes a type mark; "%" and "&" need a plain integer that fits them.
void TakeTypeMark(char mark, bool plain_integer, double value) {
  if (mark == '%' && !(plain_integer && FitsInteger(value))) RunError(err::kTypeMismatch);
  if (mark == '&' && !(plain_integer && FitsLong(value))) RunError(err::kTypeMismatch);
}

bool IsTypeMark(char c) { return c == '!' || c == '#' || c == '%' || c == '&'; }

// "&H1F", "&O17", "&17": digits only, nothing skipped.
double ParseRadix(Cursor& in) {
  in.Advance();  // the "&"
  int base = 8;
  if (Upper(in.Peek()) == 'H') {
    base = 16;
    in.Advance();
  } else if (Upper(in.Peek()) == 'O') {
    in.Advance();
  }
  std::uint64_t value = 0;
  for (int d; (d = DigitValue(in.Peek(), base)) >= 0; in.Advance()) {
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    if (value > 0xFFFFFFFFu) RunError(err::kOverflow);
  }
  double result;
  if (value <= 0xFFFF) {
    result = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  } else {
    result = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  if (IsTypeMark(in.Peek())) TakeTypeMark(in.Peek(), true, result);
  return result;
}

// digits * 10^exponent, rounded once to the nearest 64-bit value.
double Scale(std::uint64_t digits, int exponent) {
  constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // Fast path: both operands are exact doubles, so one IEEE operation rounds
  // the exact product or quotient correctly.
  if (digits <= (std::uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
    const double d = static_cast<double>(digits);
    return exponent >= 0 ? d * kExact[exponent] : d / kExact[-exponent];
  }
  // Otherwise the C library's correctly rounded conversion, on a form that no
  // locale changes (no decimal point).
  char buf[48];
  std::snprintf(buf, sizeof buf, "%llue%d", static_cast<unsigned long long>(digits), exponent);
  return std::strtod(buf, nullptr);
}

}  // namespace

double ParseNumber(std::string_view text) {
  Cursor in(text);
  if (in.PeekSkipping() == '&') return ParseRadix(in);

  // Step 1: sign and mantissa digits, at most one point.
  bool negative = false;
  if (in.PeekSkipping() == '+' || in.Peek() == '-') {
    negative = in.Peek() == '-';
    in.Advance();
  }
  std::uint64_t digits = 0;
  int significant = 0;
  int exponent = 0;  // the value is digits * 10^exponent
  bool point = false;
  for (char c; (c = in.PeekSkipping()) != '\0'; in.Advance()) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (significant < kMaxSignificant) {
      if (significant > 0 || c != '0') {
        digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        ++significant;
      }
      if (point) --exponent;
    } else if (!point) {
      ++exponent;  // a digit beyond the 18th only counts for the magnitude
    }
  }

  // Step 2: an exponent after "E" or "D".
  bool has_exponent = false;
  if (const char c = Upper(in.PeekSkipping()); c == 'E' || c == 'D') {
    has_exponent = true;
    in.Advance();
    bool exponent_negative = false;
    if (in.PeekSkipping() == '+' || in.Peek() == '-') {
      exponent_negative = in.Peek() == '-';
      in.Advance();
    }
    int written = 0;
    for (char d; (d = in.PeekSkipping()) >= '0' && d <= '9'; in.Advance()) {
      if (written < kExponentClamp) written = written * 10 + (d - '0');
    }
    exponent += exponent_negative ? -written : written;
  }

  // Step 3: the value, then its type mark.
  double value = 0.0;
  if (digits != 0) {
    value = Scale(digits, exponent);
    if (std::isinf(value)) RunError(err::kOverflow);
    if (negative) value = -value;
  }
  if (const char mark = in.PeekSkipping(); IsTypeMark(mark)) {
    TakeTypeMark(mark, !point && !has_exponent, value);
  }
  return value;
}

}  // namespace textio
