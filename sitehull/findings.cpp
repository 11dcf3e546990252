/*
 * Turns findings into one-line texts, which go to an Output or out as warnings up to a limit.
 */
#include "sitehull/findings.hpp"

#include "sitehull/files.hpp"
#include "sitehull/message.hpp"

namespace sitehull {

std::string FindingLine(const std::string& file, const Finding& finding) {
  // A place of 0: an input without lines (a point layer), as in the errors.
  const std::string place = finding.line > 0 ? ':' + std::to_string(finding.line) : "";
  return Printable(file) + place + ": " + finding.what + "; " + finding.todo;
}

void FindingList::Add(const Finding& finding) {
  ++count_;
  out_.text() += FindingLine(file_, finding) + '\n';
  out_.Spill();
}

void FindingWarnings::Add(const Finding& finding) {
  // Counting goes on past the limit for End's sake: of 12 findings, ten are reported and End tells
  // of 2 more.
  if (++count_ <= kMostShown) Report("warning: " + FindingLine(file_, finding));
}

// Call it after the last Add.
void FindingWarnings::End() {
  if (count_ <= kMostShown) return;
  const std::uint64_t more = count_ - kMostShown;
  Report("warning: " + std::to_string(more) + (more == 1 ? " more finding" : " more findings") +
         " (sitehull check lists them all)");
}

}  // namespace sitehull
