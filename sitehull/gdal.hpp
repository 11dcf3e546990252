#pragma once
// GDAL for sitehull's layers: registered once, its own messages kept quiet
// (sitehull reports every failure itself, in one line).
#include <string>

namespace sitehull {

// Registers GDAL's drivers and silences its error printing; once per run.
void UseGdal();

// GDAL's last error message, or `fallback` when it has none.
std::string GdalMessage(const std::string& fallback);

}  // namespace sitehull
