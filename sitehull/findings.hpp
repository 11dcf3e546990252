#pragma once
// What the checks of an input find: a slip in a site file that reads as
// valid but gives other numbers than meant, or a place where the legacy
// numbers are not the true ones. `sitehull check` lists them as its
// output; the other commands print them as warnings and write their
// numbers as the programs give them.
#include <cstdint>
#include <string>

namespace sitehull {

class Output;

struct Finding {
  std::uint64_t line;  // where in the input, from 1
  std::string what;    // what it is (input text in it made Printable)
  std::string todo;    // what to do
};

class Findings {
 public:
  virtual ~Findings() = default;
  virtual void Add(const Finding& finding) = 0;
  // How many were added.
  std::uint64_t count() const { return count_; }

 protected:
  std::uint64_t count_ = 0;
};

// The finding as a line: "FILE:LINE: what; todo", without its line end.
std::string FindingLine(const std::string& file, const Finding& finding);

// Findings as warnings on standard error, "sitehull: warning: " and the
// finding's line: the first ten, then at End how many more there were.
class FindingWarnings final : public Findings {
 public:
  explicit FindingWarnings(std::string file) : file_(std::move(file)) {}
  void Add(const Finding& finding) override;
  void End();

 private:
  static constexpr std::uint64_t kMostShown = 10;
  std::string file_;
};

// Findings as the lines of an output (`sitehull check`).
class FindingList final : public Findings {
 public:
  FindingList(Output& out, std::string file) : out_(out), file_(std::move(file)) {}
  void Add(const Finding& finding) override;

 private:
  Output& out_;
  std::string file_;
};

// Findings kept for nobody (--quiet): only counted.
class CountedFindings final : public Findings {
 public:
  void Add(const Finding&) override { ++count_; }
};

}  // namespace sitehull
