/*
 * Prints numbers through a text template, where a run of "#", optionally with a point and more
 * "#", is a field and other text is copied as it stands. Each number goes out with the literal
 * text behind it, up to the next field, which stays pending for the next number. Past the end of
 * the text the scan starts again from the beginning, so a template serves any count of numbers.
 */
#include "textio/format/numtemplate.hpp"

#include <algorithm>

#include "textio/run/runerror.hpp"

namespace textio {
namespace {

// The digit of D at index i, or "0" where D has run out.
char DigitAt(std::string_view digits, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < digits.size() ? digits[static_cast<std::size_t>(i)] : '0';
}

// Exponent form of an integer part too wide for the field, after its "%".
void AppendExponentForm(std::string& out, const Decimal& value, const NumericField& field) {
  const int decimals = field.point ? field.decimals : 0;
  int integer_digits = std::max(field.places - 1, 0);  // one place stays for the sign
  // A field of one place or none, without decimals, still shows one digit: 1234567 in "#" gives "%
  // 1E+06".
  if (integer_digits + decimals == 0) integer_digits = 1;
  const Decimal d = RoundDigits(value, integer_digits + decimals);
  const std::string_view digits = d.Digits();
  out += d.negative ? '-' : ' ';
  for (int i = 0; i < integer_digits; ++i) out += DigitAt(digits, i);
  if (field.point) {
    out += '.';
    for (int i = 0; i < decimals; ++i) out += DigitAt(digits, integer_digits + i);
  }
  AppendExponent(out, 'E', d.IntegerDigits() - integer_digits);
}

}  // namespace

std::string RenderField(const Decimal& value, const NumericField& field) {
  const int decimals = field.point ? field.decimals : 0;
  // Round to the digits that the field shows.
  Decimal d = value;
  // RoundDigits needs a count of at least 0. At -1 or less, as for .001 with one decimal (k = -2),
  // the decimals shown are all zeros anyway.
  if (d.IntegerDigits() + decimals >= 0) d = RoundDigits(d, d.IntegerDigits() + decimals);
  // Taken after rounding, since a carry can add a place: 9.96 with one decimal becomes 10.0.
  const int k = d.IsZero() ? 0 : d.IntegerDigits();
  const int sign = d.negative ? 1 : 0;
  const int need = std::max(k, 0) + sign;

  std::string out;
  out.reserve(static_cast<std::size_t>(field.places + decimals + 8));
  // A smaller excess keeps all its digits: 123 in "##" gives "%123".
  if (need - field.places >= 5) {
    out += '%';
    AppendExponentForm(out, d, field);
    return out;
  }
  int fill = 0;
  if (need > field.places) {
    out += '%';
  } else {
    fill = field.places - need;
  }
  // The zero needs a spare place: in "#.#", .5 gives "0.5" but -.5 gives "-.5".
  const bool lead_zero = k <= 0 && fill >= 1;
  if (lead_zero) --fill;
  out.append(static_cast<std::size_t>(fill), ' ');
  if (sign != 0) out += '-';
  const std::string_view digits = d.Digits();
  if (lead_zero) out += '0';
  for (int i = 0; i < k; ++i) out += DigitAt(digits, i);
  if (field.point) {
    out += '.';
    // Decimal place i holds the digit of D at index k + i: zeros first when
    // k < 0, then the digits after the integer ones, then zeros.
    for (int i = 0; i < decimals; ++i) out += DigitAt(digits, k + i);
  }
  return out;
}

NumberTemplate::NumberTemplate(std::string_view text) : text_(text) {}

void NumberTemplate::ScanLiteral(std::string& out) {
  const std::size_t n = text_.size();
  std::size_t i = position_;
  auto starts_field = [&](std::size_t at) {
    return text_[at] == '#' || (text_[at] == '.' && at + 1 < n && text_[at + 1] == '#');
  };
  const std::size_t literal_start = i;
  while (i < n && !starts_field(i)) ++i;
  out.append(text_, literal_start, i - literal_start);
  if (i == n) {
    pending_.reset();
    position_ = 0;
    return;
  }
  NumericField field;
  while (i < n && text_[i] == '#') ++field.places, ++i;
  if (i < n && text_[i] == '.') {
    field.point = true;
    ++i;
    while (i < n && text_[i] == '#') ++field.decimals, ++i;
  }
  pending_ = field;
  position_ = i;
}

NumericField NumberTemplate::TakeField(Target& target, std::string& out) {
  if (!pending_) {
    position_ = 0;
    ScanLiteral(out);
    // The whole template holds no field; its text is still written before the error.
    if (!pending_) {
      if (!out.empty()) target.Write(out);
      RunError(err::kIllegalFunctionCall);
    }
  }
  return *pending_;
}

void NumberTemplate::WriteNumber(Target& target, const Decimal& value) {
  std::string out;
  const NumericField field = TakeField(target, out);
  out += RenderField(value, field);
  ScanLiteral(out);
  target.Write(out);
}

void NumberTemplate::WriteString(Target& target) {
  std::string out;
  TakeField(target, out);
  if (!out.empty()) target.Write(out);
  RunError(err::kTypeMismatch);
}

}  // namespace textio
