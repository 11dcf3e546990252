#pragma once
// Run-time errors: numbered failures with fixed messages.
//
// RunError throws a RunErrorRaised that carries the error number and the code
// location that raised it. Nothing catches it but the program's main flow
// (mainflow.hpp), which either continues at its trap target or ends the run
// with the fatal error report.
#include <cstdint>
#include <string_view>

namespace textio {

// The run-time error numbers, by name. Each has its fixed message in
// ErrorMessage's table.
namespace err {
enum Number : int {
  kSyntaxError = 2,
  kReturnWithoutGosub = 3,
  kOutOfData = 4,
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDuplicateDefinition = 10,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kStringFormulaTooComplex = 16,
  kNoResume = 19,
  kResumeWithoutError = 20,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kCaseElseExpected = 39,
  kVariableRequired = 40,
  kFieldOverflow = 50,
  kInternalError = 51,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kFieldStatementActive = 56,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kBadRecordLength = 59,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kCommunicationBufferOverflow = 69,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kAdvancedFeatureUnavailable = 73,
  kRenameAcrossDisks = 74,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};
}  // namespace err

struct RunErrorRaised {
  int number;
  // A stable 16-bit code of the raising place (its file and line).
  std::uint16_t site;
};

// The place in the source that raises an error: filled in by the compiler at
// each call (the builtins work in every compiler the project builds with).
struct RaisingPlace {
  const char* file = __builtin_FILE();
  int line = __builtin_LINE();
};

[[noreturn]] void RunError(int number, RaisingPlace where = {});

// The message of an error number; "Unprintable error" for numbers without one.
std::string_view ErrorMessage(int number);

}  // namespace textio
