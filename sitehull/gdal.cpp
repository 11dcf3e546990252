/*
 * Sets GDAL up on first use and reads back its last error.
 */
#include "sitehull/gdal.hpp"

#include <cpl_error.h>
#include <gdal.h>

namespace sitehull {

void UseGdal() {
  static const bool registered = [] {
    // Set before registering, so that loading drivers prints nothing either.
    CPLSetErrorHandler(CPLQuietErrorHandler);
    GDALAllRegister();
    return true;
  }();
  (void)registered;
}

std::string GdalMessage(const std::string& fallback) {
  const char* message = CPLGetLastErrorMsg();
  return message && *message ? std::string(message) : fallback;
}

}  // namespace sitehull
