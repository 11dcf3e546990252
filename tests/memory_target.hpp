#pragma once
// An output target that keeps what is written in a string, for tests.
//
// Width 80 behaves like the console: the column runs from 0 to 80, and a
// character written at column 80 first moves to column 0 of a new line.
// Width 255 behaves like an output channel, with the channel's own column
// rule (textio/files/channel.hpp). Line ends, and the console's moves to a
// new line, appear as `line_end` ("\n" unless told otherwise; a report's
// bytes need "\r\n").
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "textio/files/channel.hpp"
#include "textio/format/target.hpp"

namespace textio::testing {

class MemoryTarget : public Target {
 public:
  static constexpr int kConsoleWidth = 80;
  static constexpr int kChannelWidth = 255;

  explicit MemoryTarget(int width = kChannelWidth, std::string line_end = "\n")
      : width_(width), line_end_(std::move(line_end)) {}

  int Column() const override { return column_; }
  int Width() const override { return width_; }

  void Write(std::string_view text) override {
    for (const char c : text) {
      if (width_ == kChannelWidth) {
        column_ = ChannelColumnAfter(static_cast<std::uint8_t>(column_), static_cast<unsigned char>(c));
      } else {
        if (column_ == width_) {
          text_ += line_end_;
          column_ = 0;
        }
        ++column_;
      }
      text_ += c;
    }
  }

  void LineEnd() override {
    text_ += line_end_;
    column_ = 0;
  }

  const std::string& text() const { return text_; }

 private:
  int width_;
  std::string line_end_;
  int column_ = 0;
  std::string text_;
};

}  // namespace textio::testing
