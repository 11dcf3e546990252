#include "sitehull/temporary.hpp"

#include <limits.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "textio/run/stopsignal.hpp"

namespace sitehull {
namespace {

// Plain storage, read by a signal handler: the name is written only while
// g_armed is 0.
char g_path[PATH_MAX + 1];
volatile std::sig_atomic_t g_armed = 0;

void RemoveNow() {
  if (g_armed) ::unlink(g_path);
}

}  // namespace

void RemoveAtStop(const std::string& path) {
  g_armed = 0;
  if (path.empty() || path.size() > PATH_MAX) return;
  std::memcpy(g_path, path.c_str(), path.size() + 1);
  textio::SetEmergencyRestore(RemoveNow);
  g_armed = 1;
}

}  // namespace sitehull
