#include "textio/format/print.hpp"

#include <iterator>
#include <string>

#include "textio/format/decimal.hpp"
#include "textio/format/freeformat.hpp"

namespace textio {
namespace {

constexpr int kZoneWidth = 14;
constexpr int kUnlimitedWidth = 255;  // a channel: no wrapping, zones without end

}  // namespace

Print::Print(Target& target) : target_(target) {}

Print& Print::Using(std::string_view number_template) {
  template_.emplace(number_template);
  return *this;
}

Print& Print::Text(std::string_view text, ItemEnd end) {
  if (template_) {
    template_->WriteString(target_);
  } else {
    WriteFree(text);
  }
  End(end);
  return *this;
}

Print& Print::Single(SINGLE value, ItemEnd end) {
  if (template_) {
    template_->WriteNumber(target_, ExpandSingle(value));
  } else {
    NumberText text = FreeFormatText(value);
    text.Append(' ');
    WriteFree(text.view());
  }
  End(end);
  return *this;
}

Print& Print::Integer(INTEGER value, ItemEnd end) {
  if (template_) {
    template_->WriteNumber(target_, ExpandInteger(value));
  } else {
    WriteFree(FreeFormat(value) + ' ');
  }
  End(end);
  return *this;
}

// An item that would run past the width of a line already begun starts a
// new line; a target of unlimited width never does.
void Print::WriteFree(std::string_view text) {
  const int width = target_.Width();
  const int column = target_.Column();
  if (width != kUnlimitedWidth && column != 0 && std::ssize(text) > width - column) {
    target_.LineEnd();
  }
  target_.Write(text);
}

void Print::End(ItemEnd end) {
  switch (end) {
    case ItemEnd::kJoined:
      return;
    case ItemEnd::kLine:
      target_.LineEnd();
      return;
    case ItemEnd::kZone:
      break;
  }
  // An item that ends exactly on a zone boundary is followed by a whole empty
  // zone. On a limited line, a move that leaves less than a full zone after
  // the padding ends the line instead.
  const int column = target_.Column();
  const int width = target_.Width();
  const int pad = kZoneWidth - column % kZoneWidth;
  if (width == kUnlimitedWidth || width - column >= pad + kZoneWidth) {
    constexpr std::string_view kZoneOfBlanks = "              ";
    static_assert(kZoneOfBlanks.size() == kZoneWidth);
    target_.Write(kZoneOfBlanks.substr(0, static_cast<std::size_t>(pad)));
  } else if (column != 0) {
    target_.LineEnd();
  }
}

}  // namespace textio
