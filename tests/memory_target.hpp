#pragma once
// An output target that keeps what is written in a string, for tests.
//
// Width 80 behaves like the console: the column runs from 0 to 80, and a
// character written at column 80 first moves to column 0 of a new line.
// Width 255 behaves like an output channel: the column is an 8-bit counter
// that a carriage return resets, that every character of code 32 or above
// advances (255 + 1 gives 0) and that other control characters leave alone.
// Line ends, and the console's moves to a new line, appear as "\n".
#include <string>
#include <string_view>

#include "textio/format/target.hpp"

namespace textio::testing {

class MemoryTarget : public Target {
 public:
  static constexpr int kConsoleWidth = 80;
  static constexpr int kChannelWidth = 255;

  explicit MemoryTarget(int width = kChannelWidth) : width_(width) {}

  int Column() const override { return column_; }
  int Width() const override { return width_; }

  void Write(std::string_view text) override {
    for (const char c : text) {
      if (width_ == kChannelWidth) {
        const auto code = static_cast<unsigned char>(c);
        if (code == '\r') column_ = 0;
        else if (code >= 32) column_ = (column_ + 1) % 256;
      } else {
        if (column_ == width_) {
          text_ += '\n';
          column_ = 0;
        }
        ++column_;
      }
      text_ += c;
    }
  }

  void LineEnd() override {
    text_ += '\n';
    column_ = 0;
  }

  const std::string& text() const { return text_; }

 private:
  int width_;
  int column_ = 0;
  std::string text_;
};

}  // namespace textio::testing
