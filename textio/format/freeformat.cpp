#include "textio/format/freeformat.hpp"

#include "textio/format/decimal.hpp"

namespace textio {
namespace {

// The text of a value already rounded to `precision` digits: its sign
// character, then exponent form when the point lies too far out for the
// digits, otherwise fixed form with any zeros the point needs.
std::string Layout(const Decimal& d, int precision, char letter) {
  std::string out;
  out.reserve(24);
  out += d.negative ? '-' : ' ';
  const std::string_view digits = d.Digits();
  const int k = d.IntegerDigits();
  const int e = d.exponent;
  if (e > precision || e < -precision || k > precision) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    AppendExponent(out, letter, k - 1);
  } else if (k <= 0) {
    out += '.';
    out.append(static_cast<std::size_t>(-k), '0');
    out += digits;
  } else if (static_cast<std::size_t>(k) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(k) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(k));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(k));
  }
  return out;
}

}  // namespace

std::string FreeFormat(SINGLE value) {
  return Layout(RoundDigits(ExpandSingle(value), 7), 7, 'E');
}

std::string FreeFormat(INTEGER value) {
  const int v = value;
  std::string out(1, v < 0 ? '-' : ' ');
  out += std::to_string(v < 0 ? -v : v);
  return out;
}

std::string FreeFormat64(double value) {
  return Layout(ExpandDouble(value), 16, 'D');
}

}  // namespace textio
