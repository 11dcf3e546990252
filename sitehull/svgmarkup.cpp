/*
 * Appends SVG markup to a string the caller owns, one element per shape method, with coordinates
 * and lengths passed through Px. Begin has to come first and End last, since no state here records
 * whether the root element is open. Text escapes its content through AppendXmlText, but attributes
 * and path data go in as given, so the caller must pass them already valid for XML.
 */
#include "sitehull/svgmarkup.hpp"

#include "sitehull/floattext.hpp"
#include "sitehull/text.hpp"

namespace sitehull {

std::string Px(double value) {
  std::string text = FixedText(value, 1);
  // A small negative such as -0.04 rounds to "-0.0"; it is written as plain zero.
  if (text == "-0.0") text = "0.0";
  return text;
}

// Adds up an estimate per character in em, then scales it: "M1" at size 10 gives (1.0 + 0.64) * 10
// = 16.4 pixels.
double TextWidth(std::string_view text, double size) {
  double em = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x80) {
      if ((c & 0xC0) != 0x80) em += 1.0;  // one per character, not per byte
    } else if (c >= '0' && c <= '9') {
      em += 0.64;
    } else if (std::string_view("MWmw@%").find(static_cast<char>(c)) != std::string_view::npos) {
      em += 1.0;
    } else {
      em += 0.66;
    }
  }
  return em * size;
}

void SvgMarkup::Begin(double width, double height, SvgKind kind) {
  if (kind == SvgKind::kDocument) {
    text_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  } else {
    text_ += "<svg";
  }
  text_ += " width=\"" + Px(width) + "\" height=\"" + Px(height) + "\" viewBox=\"0 0 " + Px(width) + ' ' +
           Px(height) + "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
  // Painted first because SVG draws in document order: anything appended later lies on top.
  text_ += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
}

void SvgMarkup::Text(double x, double y, double size, std::string_view content, std::string_view attributes) {
  text_ += "<text x=\"" + Px(x) + "\" y=\"" + Px(y) + "\" font-size=\"" + Px(size) + '"';
  text_ += attributes;
  text_ += '>';
  AppendXmlText(text_, content);
  text_ += "</text>\n";
}

void SvgMarkup::Line(double x1, double y1, double x2, double y2, std::string_view attributes) {
  text_ += "<line x1=\"" + Px(x1) + "\" y1=\"" + Px(y1) + "\" x2=\"" + Px(x2) + "\" y2=\"" + Px(y2) + '"';
  text_ += attributes;
  text_ += "/>\n";
}

void SvgMarkup::Rect(double x, double y, double width, double height, std::string_view attributes) {
  text_ += "<rect x=\"" + Px(x) + "\" y=\"" + Px(y) + "\" width=\"" + Px(width) + "\" height=\"" + Px(height) + '"';
  text_ += attributes;
  text_ += "/>\n";
}

void SvgMarkup::Path(std::string_view d, std::string_view attributes) {
  text_ += "<path d=\"";
  text_ += d;
  text_ += '"';
  text_ += attributes;
  text_ += "/>\n";
}

}  // namespace sitehull
