#pragma once
// Free format: the untemplated text of a number item, without the blank that
// an output statement writes after it.
//
// A SINGLE is expanded to 16 digits (decimal.hpp) and rounded half up to 7 on
// that digit string. With c digits left and k = e + c digits before the point,
// it is written in exponent form when |e| > 7 or k > 7 ("1E+07",
// "1.234568E+07", "1E-08"), otherwise in fixed form without a zero before the
// point (".5", ".0000001", "1000000", "33.33333"). The sign character comes
// first: " " for zero and positive values, "-" for negative ones.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "textio/arith/arith.hpp"

namespace textio {

// A number's text held in place, without an allocation: what a report
// writes for every year. Room for the longest free format (a 64-bit value's
// sign, 16 digits, point, zeros, exponent) and the blank after it.
class NumberText {
 public:
  std::string_view view() const { return {chars_.data(), size_}; }
  void Append(char c) { chars_[size_++] = c; }
  void Append(std::string_view text) {
    text.copy(chars_.data() + size_, text.size());
    size_ += text.size();
  }
  void Append(std::size_t count, char c) {
    for (std::size_t i = 0; i < count; ++i) chars_[size_++] = c;
  }

 private:
  std::array<char, 48> chars_;
  std::size_t size_ = 0;
};

// FreeFormat(SINGLE) into a NumberText.
NumberText FreeFormatText(SINGLE value);

// Every finite SINGLE; an infinity or NaN raises error 6.
std::string FreeFormat(SINGLE value);

// " " or "-", then the digits of the magnitude (" 0", "-32768").
std::string FreeFormat(INTEGER value);

// A 64-bit value: 16 digits in place of 7, and the letter "D" in place of "E".
std::string FreeFormat64(double value);

}  // namespace textio
