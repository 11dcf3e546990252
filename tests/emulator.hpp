#pragma once
// A cross build runs the tests, and the programs they start, under an
// emulator (qemu-user) that runs the target's programs here:
// SITEHULL_EMULATOR holds its words, and is empty in a native build.
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

inline bool Emulated() { return SITEHULL_EMULATOR[0] != '\0'; }

// The line the emulator itself writes to the terminal when the program it
// runs ends by a signal that dumps core ("qemu: uncaught target signal 3
// (Quit) - core dumped"); a native run writes none.
inline bool EmulatorSignalNote(const std::string& row) {
  return Emulated() && row.rfind("qemu: uncaught target signal", 0) == 0;
}

// The emulator's words, to stand before a built program's (none in a native
// build).
inline std::vector<std::string> EmulatorWords() {
  std::vector<std::string> words;
  std::istringstream emulator(SITEHULL_EMULATOR);
  for (std::string word; emulator >> word;) words.push_back(word);
  return words;
}

}  // namespace testing_support
