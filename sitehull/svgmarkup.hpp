#pragma once
// SVG elements appended to a text: the few shapes the pictures are made of,
// with coordinates in pixels to one decimal and every text escaped for XML.
// A picture is either a document of its own (an .svg file) or inline in an
// HTML page, where it needs no XML declaration and no namespace.
#include <string>
#include <string_view>

namespace sitehull {

enum class SvgKind { kDocument, kInline };

// A coordinate or length as the pictures write it: one decimal.
std::string Px(double value);

// How wide a label of `text` is at font size `size`, a little more than
// DejaVu Sans or Arial give it: ASCII at 0.66 em (0.64 for a digit), the
// widest letters and every other character at 1 em. Labels placed apart by
// this width do not touch.
double TextWidth(std::string_view text, double size);

class SvgMarkup {
 public:
  explicit SvgMarkup(std::string& text) : text_(text) {}

  // The opening tag, with a white background.
  void Begin(double width, double height, SvgKind kind);
  void End() { text_ += "</svg>\n"; }

  // `attributes` are written as they stand after the element's own
  // (" font-weight=\"bold\""); `content` is escaped.
  void Text(double x, double y, double size, std::string_view content, std::string_view attributes = "");
  void Line(double x1, double y1, double x2, double y2, std::string_view attributes);
  void Rect(double x, double y, double width, double height, std::string_view attributes);
  void Path(std::string_view d, std::string_view attributes);
  void Raw(std::string_view markup) { text_ += markup; }

  std::string& text() { return text_; }

 private:
  std::string& text_;
};

}  // namespace sitehull
