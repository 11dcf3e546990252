#pragma once
// The temporary file of a run, removed on every way out. The run's own ways
// out (its end, an error, a first stop signal) remove it as they unwind;
// this is for the one way that does not unwind: a second stop signal, which
// ends the process at once.
#include <string>

namespace sitehull {

// `path` is removed if a second stop signal ends the process; "" for none.
void RemoveAtStop(const std::string& path);

}  // namespace sitehull
