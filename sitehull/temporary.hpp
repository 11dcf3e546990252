#pragma once
// The temporary files of a run, removed on every way out. The run's own ways
// out (its end, an error, a first stop signal) remove them as they unwind;
// this is for the one way that does not unwind: a second stop signal, which
// ends the process at once.
#include <csignal>
#include <memory>
#include <string>

namespace sitehull {

// One temporary's name, which a second stop signal removes while armed.
// Any number at once (an output of many pages has one each).
class RemovedAtStop {
 public:
  RemovedAtStop() = default;
  ~RemovedAtStop() { Disarm(); }
  RemovedAtStop(const RemovedAtStop&) = delete;
  RemovedAtStop& operator=(const RemovedAtStop&) = delete;

  void Arm(const std::string& path);
  void Disarm();

  // For the signal handler: removes every armed temporary.
  static void RemoveAll();

 private:
  std::unique_ptr<char[]> path_;
  RemovedAtStop* volatile next_ = nullptr;
  volatile std::sig_atomic_t armed_ = 0;
  bool linked_ = false;
};

}  // namespace sitehull
