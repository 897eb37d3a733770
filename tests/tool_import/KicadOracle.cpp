// The oracle's boxes of a KiCad library, from its geometry.
#include "KicadOracle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace oracle {

namespace {

// Works out the expected box of each unit and body style straight from the library text. Parse
// turns the text into a tree of Nodes; Boxes finds the symbols, follows extends to the root that
// holds the graphics, and passes the items belonging to a unit and style to AddItem, which widens
// the Box by the item's points. Find and All return pointers into the tree, so the tree must
// outlive them.
constexpr double kPi = 3.14159265358979323846;

struct Node {
  bool list = false;
  std::string atom;  // an atom or a string's text
  std::vector<Node> children;
  const std::string& Head() const { return children.at(0).atom; }
};

// The tree of `text`, with a stack of the open lists (no recursion).
Node Parse(const std::string& text) {
  Node root;
  root.list = true;
  std::vector<Node*> open{&root};
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '(') {
      open.back()->children.push_back(Node{true, "", {}});
      // The pointer stays valid while it is on the stack: a parent's vector grows only when the
      // parent is on top again, and by then its earlier child has been popped.
      open.push_back(&open.back()->children.back());
      ++i;
    } else if (c == ')') {
      open.pop_back();
      ++i;
    } else if (c == '"') {
      std::string s;
      for (++i; text[i] != '"'; ++i) {
        // The backslash is dropped and the next character taken as it is, so an escaped quote does
        // not end the string.
        if (text[i] == '\\') ++i;
        s += text[i];
      }
      ++i;
      open.back()->children.push_back(Node{false, s, {}});
    } else {
      std::size_t end = text.find_first_of(" \n\t\r()\"", i);
      open.back()->children.push_back(Node{false, text.substr(i, end - i), {}});
      i = end;
    }
  }
  return root.children.at(0);
}

const Node* Find(const Node& list, const char* head) {
  for (const Node& child : list.children)
    if (child.list && !child.children.empty() && child.Head() == head) return &child;
  return nullptr;
}
std::vector<const Node*> All(const Node& list, const char* head) {
  std::vector<const Node*> found;
  for (const Node& child : list.children)
    if (child.list && !child.children.empty() && child.Head() == head) found.push_back(&child);
  return found;
}
// The head is index 0, so in (at 1 2 90) index 3 is the angle. An index past the end throws; an
// atom that is no number gives 0.
double Num(const Node& list, std::size_t index) {
  return std::atof(list.children.at(index).atom.c_str());
}

struct P {
  double x, y;
};
P At(const Node& list) { return P{Num(list, 1), Num(list, 2)}; }
P Of(const Node& item, const char* head) {
  const Node* n = Find(item, head);
  if (!n) throw std::runtime_error(std::string("no ") + head);
  return At(*n);
}

double Cross(P o, P a, P b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

void Circle(Box* box, P c, double r) {
  box->Add(c.x - r, c.y - r);
  box->Add(c.x + r, c.y + r);
}

// The arc from s through m to e: its ends, and each axis extreme of its
// circle that lies on m's side of the chord s-e.
void ThreePointArc(Box* box, P s, P m, P e) {
  // Equal ends leave no chord to take sides of, so s-m is taken as a diameter: (0,0) and (2,0)
  // give centre (1,0) and radius 1.
  if (s.x == e.x && s.y == e.y) {
    if (m.x == s.x && m.y == s.y) return box->Add(s.x, s.y);
    return Circle(box, P{(s.x + m.x) / 2, (s.y + m.y) / 2}, std::hypot(m.x - s.x, m.y - s.y) / 2);
  }
  const double side = Cross(s, e, m);
  box->Add(s.x, s.y);
  box->Add(m.x, m.y);
  box->Add(e.x, e.y);
  if (std::fabs(side) <= 1e-12) return;  // collinear: no circle
  // The centre solves 2 (m - s) . c = |m|^2 - |s|^2 and
  // 2 (e - s) . c = |e|^2 - |s|^2 (Cramer's rule).
  const double a1 = 2 * (m.x - s.x), b1 = 2 * (m.y - s.y);
  const double c1 = m.x * m.x + m.y * m.y - s.x * s.x - s.y * s.y;
  const double a2 = 2 * (e.x - s.x), b2 = 2 * (e.y - s.y);
  const double c2 = e.x * e.x + e.y * e.y - s.x * s.x - s.y * s.y;
  // det equals -4 times side, so the return above for collinear points also keeps this divisor
  // from being zero.
  const double det = a1 * b2 - a2 * b1;
  const P c{(c1 * b2 - c2 * b1) / det, (a1 * c2 - a2 * c1) / det};
  const double r = std::hypot(s.x - c.x, s.y - c.y);
  // For s (1,0), m (0,1), e (-1,0) side is -2; (0,1) gives the same sign and is added, (0,-1) the
  // opposite and is left out.
  const P extremes[4] = {{c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}, {c.x, c.y - r}};
  for (const P& x : extremes)
    if (Cross(s, e, x) * side > 0) box->Add(x.x, x.y);
}

// The old form: centre, radius and angles in degrees; the minor arc from
// the first angle to the second (an exact half turn clockwise); equal end
// points a full circle. Its ends are the file's points, which may lie off
// the circle: the slack says by how much.
void OldArc(Box* box, const Node& item) {
  const P s = Of(item, "start"), e = Of(item, "end");
  const Node& radius = *Find(item, "radius");
  const P c = At(*Find(radius, "at"));
  const double r = Num(*Find(radius, "length"), 1);
  const Node& angles = *Find(radius, "angles");
  const double a1 = Num(angles, 1), a2 = Num(angles, 2);
  if (s.x == e.x && s.y == e.y) return Circle(box, c, r);
  // Brings the turn to the short way round: from 350 to 10 it is first -340, then 20.
  double d = std::fmod(a2 - a1, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  if (d == 180) d = -180;
  box->Add(s.x, s.y);
  box->Add(e.x, e.y);
  for (int k = 0; k < 4; ++k) {
    const double phi = 90.0 * k;
    // How far along the turn phi lies, counted in the direction of d. From 0 to 90, d is 90: phi 0
    // and 90 are in, 180 and 270 out.
    double along = d > 0 ? std::fmod(phi - a1, 360.0) : std::fmod(a1 - phi, 360.0);
    if (along < 0) along += 360;
    if (along <= std::fabs(d))
      box->Add(c.x + r * std::cos(phi * kPi / 180), c.y + r * std::sin(phi * kPi / 180));
  }
  auto off = [&](P p, double angle) {
    return std::hypot(p.x - (c.x + r * std::cos(angle * kPi / 180)),
                      p.y - (c.y + r * std::sin(angle * kPi / 180)));
  };
  // The greatest mismatch in the box is kept. The added 1e-9 makes slack positive even for exact
  // points, which marks the box as holding an old-form arc.
  box->slack = std::max(box->slack, std::max(off(s, a1), off(e, a2)) + 1e-9);
}

void AddItem(Box* box, const Node& item, Census* census) {
  const std::string& head = item.Head();
  if (head == "rectangle") {
    const P a = Of(item, "start"), b = Of(item, "end");
    box->Add(a.x, a.y);
    box->Add(b.x, b.y);
  } else if (head == "polyline" || head == "bezier") {
    // For a bezier the control points are added, not the extremes of the curve itself.
    for (const Node* xy : All(*Find(item, "pts"), "xy")) box->Add(Num(*xy, 1), Num(*xy, 2));
  } else if (head == "circle") {
    Circle(box, Of(item, "center"), Num(*Find(item, "radius"), 1));
  } else if (head == "arc") {
    if (Find(item, "mid"))
      ThreePointArc(box, Of(item, "start"), Of(item, "mid"), Of(item, "end"));
    else
      OldArc(box, item);
  } else if (head == "pin") {
    const Node& at = *Find(item, "at");
    const double x = Num(at, 1), y = Num(at, 2), angle = Num(at, 3) * kPi / 180;
    const double length = Find(item, "length") ? Num(*Find(item, "length"), 1) : 0;
    box->Add(x, y);
    // The angle points from the pin's place to its other end: (at 7.62 0 180) with length 2.54
    // reaches (5.08, 0).
    box->Add(x + length * std::cos(angle), y + length * std::sin(angle));
    if (census) ++census->pins;
  } else if (head == "text_box") {
    const Node& at = *Find(item, "at");
    const Node& size = *Find(item, "size");
    box->Add(Num(at, 1), Num(at, 2));
    box->Add(Num(at, 1) + Num(size, 1), Num(at, 2) - Num(size, 2));
  }
  // Runs once for each representation the item appears in, so an item common to several units is
  // counted several times. A text counts as an item yet adds nothing to the box.
  if (census && head != "unit_name") ++census->items;
}

}  // namespace

void Box::Add(double x, double y) {
  xMin = std::min(xMin, x);
  xMax = std::max(xMax, x);
  yMin = std::min(yMin, y);
  yMax = std::max(yMax, y);
}

std::map<std::string, SymbolBoxes> Boxes(const std::string& text, Census* census) {
  const Node library = Parse(text);
  std::map<std::string, const Node*> symbols;
  for (const Node* symbol : All(library, "symbol")) symbols[symbol->children.at(1).atom] = symbol;
  std::map<std::string, SymbolBoxes> boxes;
  for (const auto& [name, node] : symbols) {
    const Node* root = node;
    while (const Node* extends = Find(*root, "extends"))
      root = symbols.at(extends->children.at(1).atom);
    const std::string& rootName = root->children.at(1).atom;
    // Sub-symbols ROOT_U_B: U and B from the end of the name.
    struct Sub {
      int unit, style;
      const Node* node;
    };
    std::vector<Sub> subs;
    int units = 1, styles = 1;
    for (const Node* sub : All(*root, "symbol")) {
      const std::string subName = sub->children.at(1).atom;
      // Sub-symbols are named after the root, so its name is cut off even for a derived symbol:
      // "Amp_1_2" leaves "1_2", unit 1 and style 2.
      const std::string rest = subName.substr(rootName.size() + 1);
      const std::size_t bar = rest.rfind('_');
      Sub s{std::atoi(rest.substr(0, bar).c_str()), std::atoi(rest.substr(bar + 1).c_str()), sub};
      units = std::max(units, s.unit);
      styles = std::max(styles, s.style);
      subs.push_back(s);
    }
    SymbolBoxes& symbolBoxes = boxes[name];
    for (int u = 1; u <= units; ++u)
      for (int b = 1; b <= styles; ++b) {
        // Indexing creates the box even when nothing is drawn in it, so an empty representation is
        // still expected.
        Box& box = symbolBoxes[{u, b}];
        // A unit or style of 0 belongs to all of them. Children 0 and 1 are the word symbol and
        // the name, so the items start at index 2.
        for (const Sub& s : subs)
          if ((s.unit == 0 || s.unit == u) && (s.style == 0 || s.style == b))
            for (std::size_t i = 2; i < s.node->children.size(); ++i)
              if (s.node->children[i].list) AddItem(&box, s.node->children[i], census);
      }
    if (census) {
      ++census->symbols;
      if (root != node) ++census->derived;
      census->representations += static_cast<std::size_t>(units * styles);
    }
  }
  return boxes;
}

}  // namespace oracle
