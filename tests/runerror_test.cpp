#include "textio/run/runerror.hpp"

#include <gtest/gtest.h>

namespace {

using textio::RunErrorRaised;

RunErrorRaised Raised(void (*raise)()) {
  try {
    raise();
  } catch (const RunErrorRaised& signal) {
    return signal;
  }
  ADD_FAILURE() << "no run-time error raised";
  return {};
}

void RaiseHere() { textio::RunError(textio::err::kOverflow); }
void RaiseThere() { textio::RunError(textio::err::kOverflow); }

// The fatal report's address names the place that raised the error, so two
// places give two codes and one place always the same.
TEST(RunError, CarriesTheNumberAndTheRaisingPlace) {
  const RunErrorRaised here = Raised(RaiseHere);
  const RunErrorRaised there = Raised(RaiseThere);
  EXPECT_EQ(here.number, textio::err::kOverflow);
  EXPECT_NE(here.site, there.site);
  EXPECT_EQ(here.site, Raised(RaiseHere).site);
}

TEST(RunError, MessagesByNumber) {
  EXPECT_EQ(textio::ErrorMessage(textio::err::kOutOfMemory), "Out of memory");
  EXPECT_EQ(textio::ErrorMessage(textio::err::kPermissionDenied), "Permission denied");
  EXPECT_EQ(textio::ErrorMessage(textio::err::kPathFileAccessError), "Path/File access error");
  EXPECT_EQ(textio::ErrorMessage(1), "Unprintable error");
}

}  // namespace
