#pragma once
// Output statements: items written to one target, each with its item end.
//
//   Print(report).Text("TOTAL AREA =", ItemEnd::kZone).Single(total, ItemEnd::kLine);
//   Print(report).Using("####").Single(year, ItemEnd::kJoined);
//
// Without a template a number item is its free format followed by one blank
// (12.5 is " 12.5 ", -7 is "-7 "), and a string item is written unchanged. On
// a target narrower than 255 columns an item that does not fit in the rest
// of a line that already has text starts on a new line. With a template
// (numtemplate.hpp) number items go through its fields, with no blank and no
// fit check. A statement whose last item is not ended by a line end leaves
// the column where that item left it; the next statement goes on from there.
//
// Errors abandon the statement: what was written stays written.
#include <optional>
#include <string_view>

#include "textio/arith/arith.hpp"
#include "textio/format/numtemplate.hpp"
#include "textio/format/target.hpp"

namespace textio {

enum class ItemEnd {
  kJoined,  // nothing is added; the next item follows directly
  kZone,    // on to the start of the next 14-column print zone
  kLine,    // the target's line end
};

class Print {  // one output statement
 public:
  explicit Print(Target& target);

  // Sets the statement's template; it applies to the number items that follow.
  Print& Using(std::string_view number_template);

  // A string item. In a template statement it reaches a numeric field and
  // raises error 13 (error 5 if the template has no field).
  Print& Text(std::string_view text, ItemEnd end);
  Print& Single(SINGLE value, ItemEnd end);
  Print& Integer(INTEGER value, ItemEnd end);

 private:
  void WriteFree(std::string_view text);
  void End(ItemEnd end);

  Target& target_;
  std::optional<NumberTemplate> template_;
};

}  // namespace textio
