#pragma once
// What the terminal draws through: a view remembers the terminal's picture
// of the screen model and composes the bytes that bring it up to date. The
// screen view (screen_view.hpp) addresses the cursor; the plain view
// (plain_view.hpp) writes lines, for a terminal that takes no control
// sequences.
#include <cstdint>
#include <string>

#include "textio/console/screen.hpp"

namespace textio {

class View {
 public:
  virtual ~View() = default;

  // The terminal's size; 0 or less for a value that is not known.
  virtual void SetSize(int rows, int columns) = 0;
  // The window took a new size while the program ran.
  virtual void Resize(int rows, int columns) = 0;
  // The column (1..80) where the terminal's cursor stands at the start, 0
  // when not known.
  virtual void StartAt(int column) = 0;
  // Whether the terminal takes control sequences: the cursor question, cursor
  // moves, erasing.
  virtual bool Addresses() const = 0;

  // Appends to `out` what brings the terminal up to the model; with
  // `key_awaited` the cursor goes to the model's cursor and is shown.
  virtual void Update(const Screen& screen, std::string& out, bool key_awaited) = 0;
  // Appends the move to column 1 below the lowest text, where the shell goes
  // on after the run.
  virtual void Leave(const Screen& screen, std::string& out) = 0;
  // The same bytes, leaving the view as it is (for a stop that comes later).
  virtual std::string Leaving(const Screen& screen) const = 0;
  // The terminal's picture may be lost (the program was stopped and
  // continued): the next Update draws again.
  virtual void Invalidate() = 0;

  // A row that scrolls out of the model undrawn would be missing from the
  // terminal: the caller updates now (into its buffer, written with the next
  // drawing) when the model scrolled since the last update, or may scroll
  // at its next line end.
  virtual bool MustCompose(const Screen& screen) const = 0;
};

// What Leave would append for `view`, composed on a copy so that the view
// stays as it is: each view's Leaving.
template <class ConcreteView>
std::string LeavingOfCopy(const ConcreteView& view, const Screen& screen) {
  ConcreteView copy = view;
  std::string out;
  copy.Leave(screen, out);
  return out;
}

}  // namespace textio
