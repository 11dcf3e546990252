#include "sitehull/temporary.hpp"

#include <unistd.h>

#include <cstring>

#include "textio/run/stopsignal.hpp"

namespace sitehull {
namespace {

// The armed names, newest first. Only the run changes the list, one pointer
// store at a time, so a handler that interrupts it walks a whole list.
RemovedAtStop* volatile g_first = nullptr;

}  // namespace

void RemovedAtStop::Arm(const std::string& path) {
  Disarm();
  path_ = std::make_unique<char[]>(path.size() + 1);
  std::memcpy(path_.get(), path.c_str(), path.size() + 1);
  if (!linked_) {
    next_ = g_first;
    g_first = this;
    linked_ = true;
  }
  textio::SetEmergencyRestore(RemoveAll);
  armed_ = 1;
}

void RemovedAtStop::Disarm() {
  armed_ = 0;
  if (!linked_) return;
  if (g_first == this) {
    g_first = next_;
  } else {
    for (RemovedAtStop* node = g_first; node != nullptr; node = node->next_) {
      if (node->next_ == this) {
        node->next_ = next_;
        break;
      }
    }
  }
  linked_ = false;
}

void RemovedAtStop::RemoveAll() {
  for (RemovedAtStop* node = g_first; node != nullptr; node = node->next_) {
    if (node->armed_) ::unlink(node->path_.get());
  }
}

}  // namespace sitehull
