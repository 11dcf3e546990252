#include "textio/format/freeformat.hpp"

#include "textio/format/decimal.hpp"

namespace textio {
namespace {

// The text of a value already rounded to `precision` digits: its sign
// character, then exponent form when the point lies too far out for the
// digits, otherwise fixed form with any zeros the point needs.
NumberText Layout(const Decimal& d, int precision, char letter) {
  NumberText out;
  out.Append(d.negative ? '-' : ' ');
  const std::string_view digits = d.Digits();
  const int k = d.IntegerDigits();
  const int e = d.exponent;
  if (e > precision || e < -precision || k > precision) {
    out.Append(digits[0]);
    if (digits.size() > 1) {
      out.Append('.');
      out.Append(digits.substr(1));
    }
    std::string exponent;  // a few characters: no allocation
    AppendExponent(exponent, letter, k - 1);
    out.Append(exponent);
  } else if (k <= 0) {
    out.Append('.');
    out.Append(static_cast<std::size_t>(-k), '0');
    out.Append(digits);
  } else if (static_cast<std::size_t>(k) >= digits.size()) {
    out.Append(digits);
    out.Append(static_cast<std::size_t>(k) - digits.size(), '0');
  } else {
    out.Append(digits.substr(0, static_cast<std::size_t>(k)));
    out.Append('.');
    out.Append(digits.substr(static_cast<std::size_t>(k)));
  }
  return out;
}

}  // namespace

NumberText FreeFormatText(SINGLE value) { return Layout(RoundDigits(ExpandSingle(value), 7), 7, 'E'); }

std::string FreeFormat(SINGLE value) { return std::string(FreeFormatText(value).view()); }

std::string FreeFormat(INTEGER value) {
  const int v = value;
  std::string out(1, v < 0 ? '-' : ' ');
  out += std::to_string(v < 0 ? -v : v);
  return out;
}

std::string FreeFormat64(double value) { return std::string(Layout(ExpandDouble(value), 16, 'D').view()); }

}  // namespace textio
