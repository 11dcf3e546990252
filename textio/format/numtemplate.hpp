#pragma once
// Number templates such as "####.##" or "AREA SUM   = ######.##".
//
// A template is literal text and numeric fields. A field is a run of "#"
// digit places, optionally followed by a "." and a run of "#" decimal places;
// a "." with no "#" before it starts a field only when a "#" follows it
// (".##"). Every other character, and every other ".", is literal text
// ("No. of Fires ####" has one field).
//
// Each number item of a statement goes through the next field. The scanning
// position carries over from item to item: after a field the literal text up
// to the next field (or the end of the template) is written at once, and an
// item that finds no pending field starts again at the beginning.
#include <optional>
#include <string>
#include <string_view>

#include "textio/arith/arith.hpp"
#include "textio/format/decimal.hpp"
#include "textio/format/target.hpp"

namespace textio {

struct NumericField {
  int places = 0;      // P: "#" places before the point, the sign included
  bool point = false;  // whether the field has a decimal point
  int decimals = 0;    // F: "#" places after the point
};

// The text of a value in a numeric field; no blank is added.
//   The 16-digit expansion is rounded half up to k + F digits (k: digits
//   before the point), unless k + F < 0. A negative value's "-" takes one of
//   the P places, also when it rounds to zero ("####" with -0.4 is "  -0").
//   The rest of the places left of the integer digits are blanks, and one of
//   them becomes a "0" before the point when the value is below 1.
//   An integer part wider than the field by 1 to 4 places is written whole
//   after a "%" ("%99999.00"); wider by 5 or more, in exponent form after a
//   "%": a sign place, P - 1 integer digits, the F decimals and "E+nn"
//   ("% 123.46E+06"). In that form a field that would show no digit at all
//   (P <= 1 and no decimals) shows one integer digit, so that no value is
//   ever cut.
std::string RenderField(const Decimal& value, const NumericField& field);

// One statement's template with its scanning position and pending field.
class NumberTemplate {
 public:
  explicit NumberTemplate(std::string_view text);

  // Writes the literal text up to the field (when no field is pending), the
  // value through the field, and the literal text after it, in one write.
  // A template without any field raises error 5 after writing all its text.
  void WriteNumber(Target& target, const Decimal& value);

  // A string item: every field is numeric, so the item raises error 13 in the
  // field it reaches, after the literal text before that field when no field
  // was pending; a template without any field raises error 5 instead.
  void WriteString(Target& target);

 private:
  // Appends literal text from the scanning position up to the next field,
  // which becomes pending, or up to the end, which clears it.
  void ScanLiteral(std::string& out);
  // The pending field, found from the start of the template if none is
  // pending; error 5 (after writing `out`) when the template has none.
  NumericField TakeField(Target& target, std::string& out);

  std::string text_;
  std::size_t position_ = 0;
  std::optional<NumericField> pending_;
};

}  // namespace textio
