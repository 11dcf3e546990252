/*
 * Raises numbered run-time errors as thrown signals that carry the number and a 16-bit hash of the
 * raising place, and separately looks up a number's fixed message in a constant table.
 */
#include "textio/arith/runerror.hpp"

#include <array>
#include <utility>

namespace textio {
namespace {

// The size must match the entry count: surplus entries fail to compile, while missing ones leave
// {0, ""} pairs that would give number 0 an empty message.
constexpr std::array<std::pair<int, std::string_view>, 43> kMessages{{
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {39, "CASE ELSE expected"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Advanced feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
}};

// FNV-1a over the file's base name and the line: the same place gives the
// same code in every build of the same source.
std::uint16_t SiteCode(const RaisingPlace& where) {
  std::string_view file = where.file;
  // Dropping the directories keeps the code independent of where the source tree lies; files
  // sharing a base name give equal codes at equal lines.
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  for (char c : file) mix(static_cast<unsigned char>(c));
  for (auto line = static_cast<unsigned>(where.line); line != 0; line >>= 8) mix(line & 0xFF);
  // Folding the upper half in lets all 32 bits affect the 16 kept.
  return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

}  // namespace

// The default place is evaluated at the call, so a helper that wraps this must pass its caller's
// place on or every error gets the helper's line.
void RunError(int number, RaisingPlace where) {
  throw RunErrorSignal{number, SiteCode(where)};
}

std::string_view ErrorMessage(int number) {
  // The returned view refers to a string literal, so it stays valid for the whole run.
  for (const auto& [n, text] : kMessages) {
    if (n == number) return text;
  }
  return "Unprintable error";
}

}  // namespace textio
