#pragma once
// The number of the run-time error that an action raises, or 0 when it
// raises none: the one way the tests ask for an error.
#include "textio/run/runerror.hpp"

namespace testing_support {

template <class Action>
int ErrorOf(Action&& action) {
  try {
    action();
  } catch (const textio::RunErrorRaised& error) {
    return error.number;
  }
  return 0;
}

}  // namespace testing_support
