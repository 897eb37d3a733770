// Reading SVG path data and number lists.
#include "SvgPathData.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Compared by hand, so that the locale has no say, as it has in std::isspace.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipBlanks(std::string_view text, std::size_t* at) {
  while (*at < text.size() && IsBlank(text[*at])) ++*at;
}

// Blanks, at most one comma, blanks.
void SkipSeparator(std::string_view text, std::size_t* at) {
  SkipBlanks(text, at);
  if (*at < text.size() && text[*at] == ',') {
    ++*at;
    SkipBlanks(text, at);
  }
}

// Counts from 1 and in bytes; at the end of the text it names the place after the last character.
std::string Where(std::size_t at) { return "at character " + std::to_string(at + 1); }

}  // namespace

// Finds the extent of the number first and converts it after, on a copy of the position, so a
// failure leaves `*at` and `*value` alone. The scan stops where the number cannot go on: "1.5.5"
// reads as 1.5 and then .5, "10-5" as 10 and then -5.
bool ReadSvgNumber(std::string_view text, std::size_t* at, double* value) {
  std::size_t i = *at;
  SkipBlanks(text, &i);
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Digits on both sides of the point count together: ".5" and "5." pass, a lone "." or sign does
  // not.
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  // An exponent only when digits follow it ("1e" ends the number at 1, as
  // "1em" would be a number and a unit).
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  // std::from_chars takes no leading plus, so it is stepped over; a minus stays in.
  const char* first = text.data() + start + (text[start] == '+' ? 1 : 0);
  double parsed = 0;
  std::from_chars_result result = std::from_chars(first, text.data() + i, parsed);
  // Refuses what a double cannot hold, such as 1e999, and any conversion that does not end exactly
  // where the scan did.
  if (result.ec != std::errc() || result.ptr != text.data() + i || !std::isfinite(parsed))
    return false;
  *value = parsed;
  *at = i;
  return true;
}

bool ParseSvgNumbers(std::string_view text, std::vector<double>* numbers, std::string* problem) {
  numbers->clear();
  std::size_t at = 0;
  SkipBlanks(text, &at);
  // Blank text is a valid list of no numbers, so callers that need a certain count check it
  // themselves.
  while (at < text.size()) {
    double value = 0;
    if (!ReadSvgNumber(text, &at, &value)) {
      *problem = Where(at) + ": expected a number";
      numbers->clear();
      return false;
    }
    numbers->push_back(value);
    const std::size_t before = at;
    SkipSeparator(text, &at);
    // Unless the text has ended, a blank or a comma must have been passed: in "1 2px" this stops
    // at the p.
    if (at < text.size() && at == before) {
      *problem = Where(at) + ": expected a blank or a comma between numbers";
      numbers->clear();
      return false;
    }
  }
  return true;
}

bool ParseSvgPath(std::string_view d, std::vector<SvgSegment>* segments, std::string* problem) {
  segments->clear();
  std::size_t at = 0;
  // Both absolute: where the last segment ended, and the target of the last move, to which Z
  // returns.
  SvgPoint current, subpathStart;
  // The last control point of a C/S (Q/T) segment, for S (T) to reflect.
  SvgPoint lastCubic, lastQuadratic;
  char previous = 0;  // the previous segment's command, upper case
  char command = 0;
  auto fail = [&](const std::string& what) {
    *problem = Where(at) + ": " + what;
    segments->clear();
    return false;
  };
  // Passing the separator first leaves `at` on the offending character when the read fails, and
  // that is the place `fail` reports.
  auto number = [&](double* value) {
    SkipSeparator(d, &at);
    return ReadSvgNumber(d, &at, value);
  };
  // Takes one character only, since flags may be written without separators: in "0110 5" the flags
  // are 0 and 1 and the end is (10, 5).
  auto flag = [&](bool* value) {
    SkipSeparator(d, &at);
    if (at < d.size() && (d[at] == '0' || d[at] == '1')) {
      *value = d[at++] == '1';
      return true;
    }
    return false;
  };
  SkipBlanks(d, &at);
  while (at < d.size()) {
    const char c = d[at];
    if (std::isalpha(static_cast<unsigned char>(c))) {
      if (std::string_view("MmLlHhVvCcSsQqTtAaZz").find(c) == std::string_view::npos)
        return fail(std::string("unknown command '") + c + "'");
      if (segments->empty() && c != 'M' && c != 'm')
        return fail("path data must start with a move (M or m)");
      command = c;
      ++at;
    } else {
      // Numbers repeat the last command; after M they are lines.
      if (command == 0) return fail("path data must start with a move (M or m)");
      // Z reads no numbers, so repeating it would never move `at` and the loop would not end.
      if (command == 'Z' || command == 'z') return fail("expected a command after Z");
      // "M0 0 10 0 10 10" is one move and two lines, and the subpath's start stays at (0, 0).
      if (command == 'M') command = 'L';
      if (command == 'm') command = 'l';
    }
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
    const bool relative = command != upper;
    // Fixed before the segment is read: all points of a relative curve count from where the curve
    // starts, not from one another.
    const SvgPoint base = relative ? current : SvgPoint{0, 0};
    SvgSegment segment;
    auto point = [&](SvgPoint* p) {
      double x = 0, y = 0;
      if (!number(&x) || !number(&y)) return false;
      *p = {base.x + x, base.y + y};
      return true;
    };
    switch (upper) {
      case 'M':
        segment.kind = SvgSegment::Move;
        if (!point(&segment.to)) return fail("expected the two coordinates of a move");
        subpathStart = segment.to;
        break;
      case 'L':
        segment.kind = SvgSegment::Line;
        if (!point(&segment.to)) return fail("expected the two coordinates of a line");
        break;
      case 'H': {
        double x = 0;
        if (!number(&x)) return fail("expected the x of a horizontal line");
        segment.kind = SvgSegment::Line;
        segment.to = {(relative ? current.x : 0) + x, current.y};
        break;
      }
      case 'V': {
        double y = 0;
        if (!number(&y)) return fail("expected the y of a vertical line");
        segment.kind = SvgSegment::Line;
        segment.to = {current.x, (relative ? current.y : 0) + y};
        break;
      }
      case 'C':
        segment.kind = SvgSegment::Cubic;
        if (!point(&segment.control1) || !point(&segment.control2) || !point(&segment.to))
          return fail("expected the six coordinates of a cubic curve");
        break;
      case 'S':
        segment.kind = SvgSegment::Cubic;
        // Mirrors the last control point in the current point: (8, 6) about (10, 10) gives (12,
        // 14). After anything but C or S it is the current point itself.
        segment.control1 = previous == 'C' || previous == 'S'
                               ? SvgPoint{2 * current.x - lastCubic.x, 2 * current.y - lastCubic.y}
                               : current;
        if (!point(&segment.control2) || !point(&segment.to))
          return fail("expected the four coordinates of a smooth cubic curve");
        break;
      case 'Q':
        segment.kind = SvgSegment::Quadratic;
        if (!point(&segment.control1) || !point(&segment.to))
          return fail("expected the four coordinates of a quadratic curve");
        break;
      case 'T':
        segment.kind = SvgSegment::Quadratic;
        // A reflected point is stored in lastQuadratic below just like a given one, so a chain of
        // T's goes on mirroring.
        segment.control1 =
            previous == 'Q' || previous == 'T'
                ? SvgPoint{2 * current.x - lastQuadratic.x, 2 * current.y - lastQuadratic.y}
                : current;
        if (!point(&segment.to)) return fail("expected the two coordinates of a smooth quadratic");
        break;
      case 'A':
        segment.kind = SvgSegment::Arc;
        if (!number(&segment.rx) || !number(&segment.ry) || !number(&segment.rotation))
          return fail("expected the radii and the turn of an arc");
        if (!flag(&segment.largeArc) || !flag(&segment.sweep))
          return fail("expected an arc's large-arc and sweep flags (0 or 1)");
        if (!point(&segment.to)) return fail("expected the two coordinates of an arc's end");
        break;
      case 'Z':
        segment.kind = SvgSegment::Close;
        // The current point goes back as well: in "M10 10 l5 0 z l0 5" the last line ends at (10,
        // 15).
        segment.to = subpathStart;
        break;
    }
    // Updated only now because the cases above read the old values. `previous` tells the next S or
    // T whether these points still count.
    if (segment.kind == SvgSegment::Cubic) lastCubic = segment.control2;
    if (segment.kind == SvgSegment::Quadratic) lastQuadratic = segment.control1;
    previous = upper;
    current = segment.to;
    segments->push_back(segment);
    // Trailing blanks must be passed here, or the loop would take them for the start of another
    // segment.
    SkipSeparator(d, &at);
  }
  return true;
}

bool ParseSvgTransform(std::string_view text, SvgMatrix* matrix, std::string* problem) {
  constexpr double kPi = 3.14159265358979323846;
  SvgMatrix result;
  std::size_t at = 0;
  SkipSeparator(text, &at);
  // Each round reads one function: its name, its arguments, a check of their count, its matrix.
  // `*matrix` is written only at the very end, so a fault leaves it as it was.
  while (at < text.size()) {
    const std::size_t nameStart = at;
    while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) ++at;
    const std::string_view name = text.substr(nameStart, at - nameStart);
    SkipBlanks(text, &at);
    if (name.empty() || at >= text.size() || text[at] != '(') {
      *problem = Where(nameStart) + ": expected a transform such as translate(x y)";
      return false;
    }
    ++at;
    std::vector<double> args;
    SkipBlanks(text, &at);
    while (at < text.size() && text[at] != ')') {
      double value = 0;
      if (!ReadSvgNumber(text, &at, &value)) {
        *problem = Where(at) + ": expected a number or ')' in " + std::string(name) + "()";
        return false;
      }
      args.push_back(value);
      SkipSeparator(text, &at);
    }
    if (at >= text.size()) {
      *problem = Where(at) + ": " + std::string(name) + "( is not closed";
      return false;
    }
    ++at;
    const std::size_t n = args.size();
    SvgMatrix step;
    // Must pass before `args` is indexed. For "scale(1 2 3)" the problem says that scale() takes 1
    // or 2 numbers, found 3.
    auto arity = [&](std::initializer_list<std::size_t> allowed) {
      for (std::size_t k : allowed)
        if (n == k) return true;
      std::string counts;
      for (std::size_t k : allowed) counts += (counts.empty() ? "" : " or ") + std::to_string(k);
      *problem = Where(nameStart) + ": " + std::string(name) + "() takes " + counts +
                 " numbers, found " + std::to_string(n);
      return false;
    };
    if (name == "matrix") {
      if (!arity({6})) return false;
      step = {args[0], args[1], args[2], args[3], args[4], args[5]};
    } else if (name == "translate") {
      if (!arity({1, 2})) return false;
      // A missing y moves by 0, while scale below repeats its x.
      step = SvgMatrix::Translate(args[0], n == 2 ? args[1] : 0);
    } else if (name == "scale") {
      if (!arity({1, 2})) return false;
      step = SvgMatrix::Scale(args[0], n == 2 ? args[1] : args[0]);
    } else if (name == "rotate") {
      if (!arity({1, 3})) return false;
      step = SvgMatrix::Rotate(args[0]);
      // Read from the right: the point is brought to the origin, the turn is made there, and the
      // point goes back.
      if (n == 3)
        step = SvgMatrix::Translate(args[1], args[2]) * step *
               SvgMatrix::Translate(-args[1], -args[2]);
    } else if (name == "skewX") {
      if (!arity({1})) return false;
      // The tangent sits where y feeds into x: skewX(45) takes (0, 10) to (10, 10).
      step = {1, 0, std::tan(args[0] * kPi / 180), 1, 0, 0};
    } else if (name == "skewY") {
      if (!arity({1})) return false;
      step = {1, std::tan(args[0] * kPi / 180), 0, 1, 0, 0};
    } else {
      *problem = Where(nameStart) + ": unknown transform " + std::string(name) + "()";
      return false;
    }
    // Multiplied on the right, so "translate(10 0) scale(2)" takes x = 1 first to 2 and then to
    // 12.
    result = result * step;
    SkipSeparator(text, &at);
  }
  // Finite arguments can still overflow together, as two scales by 1e200 do.
  if (!result.IsFinite()) {
    *problem = "the transform is not finite";
    return false;
  }
  *matrix = result;
  return true;
}
