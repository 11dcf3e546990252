#include "textio/files/line_builder.hpp"

#include <algorithm>

namespace textio {

void LineBuilder::Append(const char* bytes, std::size_t count) {
  if (pieces_.empty()) {
    // Up to one piece, or the storage a longer earlier line left, the line
    // grows as it is.
    const std::size_t room = std::max(line_.capacity(), kPiece) - line_.size();
    const std::size_t taken = std::min(count, room);
    if (line_.size() + taken > line_.capacity() && 2 * line_.capacity() > kPiece) {
      // Doubling would pass one piece: the line grows to exactly one piece
      // (fresh storage takes the size asked for, without doubling).
      std::string grown;
      grown.reserve(kPiece);
      grown.append(line_);
      line_.swap(grown);
    }
    line_.append(bytes, taken);
    bytes += taken;
    count -= taken;
  }
  while (count > 0) {
    if (pieces_.empty() || pieces_.back().size() == kPiece) {
      pieces_.emplace_back();
      pieces_.back().reserve(kPiece);
    }
    std::string& piece = pieces_.back();
    const std::size_t taken = std::min(count, kPiece - piece.size());
    piece.append(bytes, taken);
    bytes += taken;
    count -= taken;
  }
}

void LineBuilder::Finish() {
  if (pieces_.empty()) return;
  std::size_t length = line_.size();
  for (const std::string& piece : pieces_) length += piece.size();
  std::string whole;
  whole.reserve(length);
  whole.append(line_);
  std::string().swap(line_);
  for (std::string& piece : pieces_) {
    whole.append(piece);
    std::string().swap(piece);
  }
  pieces_.clear();
  line_.swap(whole);
}

}  // namespace textio
