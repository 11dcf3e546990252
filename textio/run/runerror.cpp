/*
 * Raises run-time errors as C++ exceptions and supplies their message texts. RunError pairs the
 * error number with a 16-bit code computed from the raising place and throws both. RunMainFlow
 * catches that exception and either continues at the trap step or ends the run with
 * FatalReportText, which looks the text up here and prints the code as the offset of the address.
 */
#include "textio/run/runerror.hpp"

namespace textio {
namespace {

struct Message {
  int number;
  std::string_view text;
};

// Searched from the top by number, so the order is free, but of two entries with one number only
// the first would be found.
constexpr Message kMessages[] = {
    {err::kSyntaxError, "Syntax error"},
    {err::kReturnWithoutGosub, "RETURN without GOSUB"},
    {err::kOutOfData, "Out of DATA"},
    {err::kIllegalFunctionCall, "Illegal function call"},
    {err::kOverflow, "Overflow"},
    {err::kOutOfMemory, "Out of memory"},
    {err::kSubscriptOutOfRange, "Subscript out of range"},
    {err::kDuplicateDefinition, "Duplicate definition"},
    {err::kDivisionByZero, "Division by zero"},
    {err::kTypeMismatch, "Type mismatch"},
    {err::kOutOfStringSpace, "Out of string space"},
    {err::kStringFormulaTooComplex, "String formula too complex"},
    {err::kNoResume, "No RESUME"},
    {err::kResumeWithoutError, "RESUME without error"},
    {err::kDeviceTimeout, "Device timeout"},
    {err::kDeviceFault, "Device fault"},
    {err::kOutOfPaper, "Out of paper"},
    {err::kCaseElseExpected, "CASE ELSE expected"},
    {err::kVariableRequired, "Variable required"},
    {err::kFieldOverflow, "FIELD overflow"},
    {err::kInternalError, "Internal error"},
    {err::kBadFileNameOrNumber, "Bad file name or number"},
    {err::kFileNotFound, "File not found"},
    {err::kBadFileMode, "Bad file mode"},
    {err::kFileAlreadyOpen, "File already open"},
    {err::kFieldStatementActive, "FIELD statement active"},
    {err::kDeviceIoError, "Device I/O error"},
    {err::kFileAlreadyExists, "File already exists"},
    {err::kBadRecordLength, "Bad record length"},
    {err::kDiskFull, "Disk full"},
    {err::kInputPastEndOfFile, "Input past end of file"},
    {err::kBadRecordNumber, "Bad record number"},
    {err::kBadFileName, "Bad file name"},
    {err::kTooManyFiles, "Too many files"},
    {err::kDeviceUnavailable, "Device unavailable"},
    {err::kCommunicationBufferOverflow, "Communication-buffer overflow"},
    {err::kPermissionDenied, "Permission denied"},
    {err::kDiskNotReady, "Disk not ready"},
    {err::kDiskMediaError, "Disk-media error"},
    {err::kAdvancedFeatureUnavailable, "Advanced feature unavailable"},
    {err::kRenameAcrossDisks, "Rename across disks"},
    {err::kPathFileAccessError, "Path/File access error"},
    {err::kPathNotFound, "Path not found"},
};

// FNV-1a over the file's base name and the line: the same place gives the
// same code in every build of the same source.
std::uint16_t SiteCode(const RaisingPlace& where) {
  std::string_view file = where.file;
  // Dropping the directories keeps the code independent of the path given to the compiler; equal
  // base names in different directories hash alike.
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
  // Folds the high half into the low one, so all 32 bits count and the result fits the report's
  // four hex digits.
  return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

}  // namespace

void RunError(int number, RaisingPlace where) {
  // Must leave by throwing on every path: RunOneStep has no return value after its call.
  throw RunErrorRaised{number, SiteCode(where)};
}

std::string_view ErrorMessage(int number) {
  for (const Message& message : kMessages) {
    if (message.number == number) return message.text;
  }
  // Numbers are not checked when raised, so an unlisted one still gets a text here.
  return "Unprintable error";
}

}  // namespace textio
