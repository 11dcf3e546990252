#pragma once
// The defence of the process boundary, made once as each program starts
// (before anything else opens a file or touches the terminal):
//   - Each of the standard descriptors 0, 1 and 2 that the program was
//     started without is opened on /dev/null. Otherwise the first files the
//     program opens would take those numbers: the site file would be read as
//     the replies, the fatal error report written into the report file.
//   - SIGPIPE and SIGXFSZ are ignored, so that neither kills a run: a write
//     into a pipe that nobody reads fails with EPIPE (standard output drops
//     what it cannot deliver, and the run goes on through its end), and a
//     write past the file-size limit fails with EFBIG, which is error 61
//     "Disk full".
// Out of memory is the third such failure; the main flow makes it error 7
// (mainflow.hpp).
namespace textio {

void DefendProcessBoundary();

}  // namespace textio
