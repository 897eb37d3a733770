// Reading a KiCad symbol library, list by list.
#include "KicadLibraryReader.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "DocumentError.h"

using Token = SExpressionReader::Token;

namespace {

// Reads a library by recursive descent, in one pass from front to back. Library() reads the outer
// list and calls Symbol() for each symbol, which hands nested lists to SubSymbol(), and that
// passes graphics and pins to Item(). Nearly every list runs through Members(), which finds the
// sub-lists and bare words and gives them to the caller's handlers. A list's method starts after
// the list's head and returns once its ")" is consumed, so the reader's position is the state they
// all share. `_opened` and `_item` keep the places that error messages name.
class Parser {
 public:
  // The reader and the options are held by reference, so both must outlive the parser. `skipped`
  // is dereferenced whenever `skipUnknown` is set and an unknown token turns up, so it must point
  // to a list in that case.
  Parser(SExpressionReader& reader, const KicadLibraryReader::Options& options,
         std::vector<KicadLibraryReader::Skipped>* skipped)
      : _r(reader), _options(options), _skipped(skipped) {}

  kicad::Library Library();

 private:
  // The place of the current token. Once a sub-list's content has been read this is no longer
  // where the list began, which is why Opened() exists beside it.
  kicad::Place Here() const { return kicad::Place{_r.Line(), _r.Column()}; }
  // Where the list being read opened.
  kicad::Place Opened() const { return _opened; }
  // Reports a problem at a place the reader may have long passed, such as the "(" of an item found
  // incomplete only at its end. The reader's own Fail and Expected take no place.
  [[noreturn]] void FailAt(const kicad::Place& place, const std::string& problem) const {
    throw DocumentError(_r.Name(), place.Text(), problem);
  }
  // A fault of the item being read, at its "(".
  [[noreturn]] void Bad(const std::string& problem) const { FailAt(_item, problem); }

  // The list just opened must be headed by `head`.
  void Head(const char* head) {
    // Next() moves the reader and Text() then looks at the token it stopped on, so the order of
    // the two tests matters.
    if (_r.Next() != Token::Atom || _r.Text() != head) _r.Expected(std::string("'") + head + "'");
  }
  // Also what refuses surplus values: in (width 1 2) the 2 stands where the ")" must be, and
  // reading stops there.
  void Close(const char* in) {
    if (_r.Next() != Token::Close) _r.Expected(std::string("')' closing (") + in + " ...)");
  }
  // A number is an atom that the reader can convert; a quoted "1.27" is a string token and is
  // refused.
  double Number(const char* what, const char* in) {
    double value = 0;
    if (_r.Next() != Token::Atom || !_r.Number(&value))
      _r.Expected(std::string("a number (") + what + " of " + in + ")");
    return value;
  }
  // Next() advances and Kind() looks at the same token again, so one token is consumed. A bare 7
  // as a pin number therefore gives the text "7", just as a quoted one does.
  std::string String(const char* what, const char* in) {
    // KiCad quotes its strings, but a bare word is read the same way.
    if (_r.Next() != Token::String && _r.Kind() != Token::Atom)
      _r.Expected(std::string("a string (") + what + " of " + in + ")");
    return std::string(_r.Text());
  }
  // Stricter than String(): only a bare word passes, so a quoted keyword is refused.
  std::string Word(const char* what, const char* in) {
    if (_r.Next() != Token::Atom) _r.Expected(std::string("a word (") + what + " of " + in + ")");
    return std::string(_r.Text());
  }
  // (NAME x y): the list's head is read.
  kicad::Point XY(const char* in) {
    kicad::Point p;
    p.x = Number("x", in);
    p.y = Number("y", in);
    Close(in);
    return p;
  }
  // (NAME yes|no) or (NAME) for yes; the head is read.
  bool YesNo(const char* in) {
    // (hide) gives true with its ")" already consumed; (hide no) gives false and still needs the
    // Close() below. Either way the list is finished on return.
    Token t = _r.Next();
    if (t == Token::Close) return true;
    if (t != Token::Atom || (_r.Text() != "yes" && _r.Text() != "no"))
      _r.Expected(std::string("yes or no (in ") + in + ")");
    bool yes = _r.Text() == "yes";
    Close(in);
    return yes;
  }
  // (at x y [angle]): the head is read.
  kicad::Point At(const char* in, double* angle) {
    kicad::Point p;
    p.x = Number("x", in);
    p.y = Number("y", in);
    // The angle is optional. When ")" comes straight after y, `*angle` is left untouched, so the
    // caller must set its default beforehand.
    Token t = _r.Next();
    if (t == Token::Close) return p;
    double value = 0;
    if (t != Token::Atom || !_r.Number(&value))
      _r.Expected(std::string("a number (the angle of ") + in + ") or ')'");
    *angle = value;
    Close(in);
    return p;
  }
  kicad::Colour Colour(const char* in) {
    kicad::Colour c;
    // Exactly four numbers are taken: with three, the ")" fails as a missing number, and with
    // five, Close() refuses the last.
    for (double& part : c) part = Number("a part of the colour", in);
    Close(in);
    return c;
  }

  // What the importer does not know, at the current token: refused, or
  // left out and counted. `name` is the token, `in` what it stands in; a
  // list is skipped to its end, a bare word is only passed over.
  void Unknown(std::string_view name, const char* in, bool list) {
    std::string what = "\"" + std::string(name) + "\" in " + in;
    if (!_options.skipUnknown)
      FailAt(list ? Opened() : Here(),
             "unknown token " + what +
                 " (the importer does not know it; --skip-unknown leaves such tokens out)");
    // The key joins token and context, so the same token in two kinds of list is counted apart. A
    // first "foo" in a pin adds the entry "foo in pin" with count 1 and its place; the next one
    // only raises the count to 2, and the place stays that of the first.
    std::string key = std::string(name) + " in " + in;
    auto found = _skippedIndex.find(key);
    if (found == _skippedIndex.end()) {
      _skippedIndex.emplace(key, _skipped->size());
      _skipped->push_back(KicadLibraryReader::Skipped{key, 1, list ? Opened() : Here()});
    } else {
      ++(*_skipped)[found->second].count;
    }
    // Only a list has content left to pass over; a bare word was consumed when it was read.
    if (list) _r.SkipList();
  }

  // Reads the members of the list whose head was just read, to its ")":
  // each sub-list's head goes to `list` (which reads it to its ")" and
  // returns true, or returns false for an unknown one), each bare word to
  // `word` (likewise). Strings and numbers out of place are refused.
  template <class OnList, class OnWord>
  void Members(const char* in, OnList list, OnWord word) {
    // Members may come in any order and may repeat; what a repeat does is up to the handler. Most
    // assign, so the last one counts, while points, items and properties are appended. A required
    // member has to be checked by the caller after this returns.
    for (;;) {
      Token t = _r.Next();
      if (t == Token::Close) return;
      if (t == Token::Open) {
        // Every nested list overwrites this, so a method that needs its own place must copy
        // Opened() before it reads any members.
        _opened = Here();
        if (_r.Next() != Token::Atom) _r.Expected(std::string("a token name in (") + in + " ...)");
        // Copied, because the handler moves the reader on while `head` is still needed for its
        // comparisons and for Unknown().
        const std::string head(_r.Text());
        if (!list(head)) Unknown(head, in, true);
      } else if (t == Token::Atom) {
        const std::string text(_r.Text());
        if (!word(text)) Unknown(text, in, false);
      } else {
        _r.Expected(std::string("'(' or ')' in (") + in + " ...)");
      }
    }
  }
  // The word handler for lists that take no bare words: each one found goes to Unknown().
  static bool NoWords(const std::string&) { return false; }

  kicad::Stroke Stroke();
  kicad::Fill Fill();
  kicad::TextEffects Effects(const char* in);
  void Font(kicad::TextEffects* effects);
  kicad::Property Property();
  kicad::Symbol Symbol();
  kicad::SubSymbol SubSymbol(const kicad::Symbol& symbol);
  // Items: the head is read.
  kicad::Rectangle Rectangle();
  kicad::Polyline Polyline();
  std::vector<kicad::Point> Points(const char* in);
  kicad::Circle Circle();
  kicad::Arc Arc();
  kicad::Bezier Bezier();
  kicad::Text Text();
  kicad::TextBox TextBox();
  kicad::Pin Pin();
  // Whether `head` is an item, read into `items` if so.
  bool Item(const std::string& head, std::vector<kicad::Item>* items);

  SExpressionReader& _r;
  const KicadLibraryReader::Options& _options;
  std::vector<KicadLibraryReader::Skipped>* _skipped;
  // From a skipped token's key to its position in `*_skipped`. Positions stay valid when the
  // vector grows and reallocates, where pointers to its entries would not.
  std::unordered_map<std::string, std::size_t> _skippedIndex;
  // The "(" of the sub-list most recently entered by Members(), at any depth.
  kicad::Place _opened;
  // Set by Item() before the item's own lists are read, so that Bad() can name the item even after
  // `_opened` has moved on to its last nested list.
  kicad::Place _item;  // of the item being read
};

// Members that are absent keep the defaults of kicad::Stroke. The type may be any bare word and
// the width any number, negative ones included.
kicad::Stroke Parser::Stroke() {
  kicad::Stroke stroke;
  Members(
      "stroke",
      [&](const std::string& head) {
        if (head == "width") {
          stroke.width = Number("the width", "stroke");
          Close("width");
        } else if (head == "type") {
          stroke.type = Word("the type", "stroke");
          Close("type");
        } else if (head == "color") {
          stroke.colour = Colour("color");
        } else {
          return false;
        }
        return true;
      },
      NoWords);
  return stroke;
}

// Unlike a stroke's type, a fill's type is checked against the four known words. The check runs
// before Close(), while the reader still stands on the word, so the error points at it.
kicad::Fill Parser::Fill() {
  kicad::Fill fill;
  Members(
      "fill",
      [&](const std::string& head) {
        if (head == "type") {
          fill.type = Word("the type", "fill");
          if (fill.type != "none" && fill.type != "outline" && fill.type != "background" &&
              fill.type != "color")
            _r.Expected("none, outline, background or color (the type of fill)");
          Close("type");
        } else if (head == "color") {
          fill.colour = Colour("color");
        } else {
          return false;
        }
        return true;
      },
      NoWords);
  return fill;
}

// Fills in the caller's effects instead of returning new ones, so what is not given keeps its
// value. Bold and italic are accepted both as lists, (bold yes), and as bare words.
void Parser::Font(kicad::TextEffects* effects) {
  Members(
      "font",
      [&](const std::string& head) {
        if (head == "size") {
          // The height comes first in the file, then the width; swapping these two reads would
          // distort text whose font is not square.
          effects->height = Number("the height", "size");
          effects->width = Number("the width", "size");
          Close("size");
        } else if (head == "thickness") {
          effects->thickness = Number("the thickness", "font");
          Close("thickness");
        } else if (head == "face") {
          effects->face = String("the face", "font");
          Close("face");
        } else if (head == "bold") {
          effects->bold = YesNo("bold");
        } else if (head == "italic") {
          effects->italic = YesNo("italic");
        } else if (head == "color") {
          effects->colour = Colour("color");
        } else {
          return false;
        }
        return true;
      },
      [&](const std::string& word) {
        if (word == "bold")
          effects->bold = true;
        else if (word == "italic")
          effects->italic = true;
        else
          return false;
        return true;
      });
}

// Starts from default effects on every call, so a caller that assigns the result replaces whatever
// it had set in its effects before.
kicad::TextEffects Parser::Effects(const char* in) {
  kicad::TextEffects effects;
  Members(
      in,
      [&](const std::string& head) {
        if (head == "font") {
          Font(&effects);
        } else if (head == "justify") {
          Members(
              "justify", [](const std::string&) { return false; },
              [&](const std::string& word) {
                if (word != "left" && word != "right" && word != "top" && word != "bottom" &&
                    word != "mirror")
                  return false;
                // Words are joined by single blanks in file order: (justify right top) gives
                // "right top". A word outside the five goes to Unknown() and is not added.
                effects.justify += (effects.justify.empty() ? "" : " ") + word;
                return true;
              });
        } else if (head == "hide") {
          effects.hidden = YesNo("hide");
        } else {
          return false;
        }
        return true;
      },
      [&](const std::string& word) {
        if (word != "hide") return false;
        effects.hidden = true;
        return true;
      });
  return effects;
}

// Called for a (pts ...) list inside an item, since an empty list is reported through Bad() at
// that item's place. `in` names the item for that message only; the context of unknown tokens is
// "pts".
std::vector<kicad::Point> Parser::Points(const char* in) {
  std::vector<kicad::Point> points;
  Members(
      "pts",
      [&](const std::string& head) {
        if (head != "xy") return false;
        points.push_back(XY("xy"));
        return true;
      },
      NoWords);
  if (points.empty()) Bad(std::string("the points of this ") + in + " are missing");
  return points;
}

kicad::Rectangle Parser::Rectangle() {
  kicad::Rectangle rectangle;
  // Flags are needed because a missing corner would otherwise pass as the default (0, 0), which is
  // also a valid corner.
  bool start = false, end = false;
  Members(
      "rectangle",
      [&](const std::string& head) {
        if (head == "start") {
          rectangle.start = XY("start");
          start = true;
        } else if (head == "end") {
          rectangle.end = XY("end");
          end = true;
        } else if (head == "stroke") {
          rectangle.stroke = Stroke();
        } else if (head == "fill") {
          rectangle.fill = Fill();
        } else {
          return false;
        }
        return true;
      },
      [](const std::string& word) { return word == "private"; });
  if (!start || !end) Bad("this rectangle has no (start x y) and (end x y)");
  return rectangle;
}

// Two checks work together here: Points() refuses an empty (pts), and the one after Members()
// catches a polyline with no (pts) at all. A single point is accepted. The bare word "private" is
// accepted and dropped, as in the other graphic shapes.
kicad::Polyline Parser::Polyline() {
  kicad::Polyline polyline;
  Members(
      "polyline",
      [&](const std::string& head) {
        if (head == "pts")
          polyline.points = Points("polyline");
        else if (head == "stroke")
          polyline.stroke = Stroke();
        else if (head == "fill")
          polyline.fill = Fill();
        else
          return false;
        return true;
      },
      [](const std::string& word) { return word == "private"; });
  if (polyline.points.empty()) Bad("this polyline has no (pts (xy x y) ...)");
  return polyline;
}

kicad::Circle Parser::Circle() {
  kicad::Circle circle;
  bool center = false, radius = false;
  Members(
      "circle",
      [&](const std::string& head) {
        if (head == "center") {
          circle.center = XY("center");
          center = true;
        } else if (head == "radius") {
          circle.radius = Number("the radius", "circle");
          Close("radius");
          radius = true;
        } else if (head == "stroke") {
          circle.stroke = Stroke();
        } else if (head == "fill") {
          circle.fill = Fill();
        } else {
          return false;
        }
        return true;
      },
      [](const std::string& word) { return word == "private"; });
  if (!center || !radius) Bad("this circle has no (center x y) and (radius r)");
  // A radius of zero is accepted; only a negative one is refused.
  if (circle.radius < 0) Bad("this circle has a negative radius");
  return circle;
}

kicad::Arc Parser::Arc() {
  kicad::Arc arc;
  // One flag for each part of the two forms. They let the checks at the end tell a value that was
  // given as 0 from one that was not given.
  bool start = false, end = false, radius = false, center = false, length = false, angles = false;
  Members(
      "arc",
      [&](const std::string& head) {
        if (head == "start") {
          arc.start = XY("start");
          start = true;
        } else if (head == "mid") {
          arc.mid = XY("mid");
          // This doubles as the "mid was given" flag and tells users of the arc which of the two
          // sets of fields is filled.
          arc.hasMid = true;
        } else if (head == "end") {
          arc.end = XY("end");
          end = true;
        } else if (head == "radius") {
          // The old form: (radius (at cx cy) (length r) (angles a1 a2)).
          radius = true;
          Members(
              "radius",
              [&](const std::string& part) {
                if (part == "at") {
                  arc.center = XY("at");
                  center = true;
                } else if (part == "length") {
                  arc.radius = Number("the length", "radius");
                  Close("length");
                  length = true;
                } else if (part == "angles") {
                  arc.startAngle = Number("the start angle", "angles");
                  arc.endAngle = Number("the end angle", "angles");
                  Close("angles");
                  angles = true;
                } else {
                  return false;
                }
                return true;
              },
              NoWords);
        } else if (head == "stroke") {
          arc.stroke = Stroke();
        } else if (head == "fill") {
          arc.fill = Fill();
        } else {
          return false;
        }
        return true;
      },
      [](const std::string& word) { return word == "private"; });
  // Both forms need start and end. The next checks demand exactly one of mid and radius, and only
  // then are the three parts inside (radius ...) required, so each message names the first thing
  // that is wrong.
  if (!start || !end) Bad("this arc has no (start x y) and (end x y)");
  if (arc.hasMid && radius) Bad("this arc gives both a (mid x y) and a (radius ...)");
  if (!arc.hasMid && !radius)
    Bad("this arc has neither a (mid x y) nor a (radius (at x y) (length r) (angles a b))");
  if (radius && (!center || !length || !angles))
    Bad("the (radius ...) of this arc lacks its (at x y), (length r) or (angles a b)");
  if (radius && arc.radius < 0) Bad("this arc has a negative radius");
  return arc;
}

kicad::Bezier Parser::Bezier() {
  kicad::Bezier bezier;
  Members(
      "bezier",
      [&](const std::string& head) {
        if (head == "pts")
          bezier.points = Points("bezier");
        else if (head == "stroke")
          bezier.stroke = Stroke();
        else if (head == "fill")
          bezier.fill = Fill();
        else
          return false;
        return true;
      },
      [](const std::string& word) { return word == "private"; });
  // Also catches a missing (pts ...), which leaves the list empty and is reported as 0 points.
  if (bezier.points.size() != 4)
    Bad("this bezier has " + std::to_string(bezier.points.size()) + " points; a cubic curve has 4");
  return bezier;
}

kicad::Text Parser::Text() {
  kicad::Text text;
  Token t = _r.Next();
  // "private" is a keyword only as a bare word; a quoted "private" is a string token and is kept
  // as the text itself.
  if (t == Token::Atom && _r.Text() == "private") t = _r.Next();
  if (t != Token::String && t != Token::Atom) _r.Expected("the text (a string)");
  text.text = std::string(_r.Text());
  bool at = false;
  Members(
      "text",
      [&](const std::string& head) {
        if (head == "at") {
          // At() writes the angle only when the file gives one, so this starts at 0. A file value
          // of 900 becomes 90 degrees.
          double tenths = 0;
          text.at = At("at", &tenths);
          text.angle = tenths / 10;
          at = true;
        } else if (head == "effects") {
          text.effects = Effects("effects");
        } else if (head == "exclude_from_sim") {
          YesNo("exclude_from_sim");  // a text's simulation flag is KiCad's alone
        } else {
          return false;
        }
        return true;
      },
      NoWords);
  if (!at) Bad("this text has no (at x y angle)");
  return text;
}

kicad::TextBox Parser::TextBox() {
  kicad::TextBox box;
  Token t = _r.Next();
  if (t == Token::Atom && _r.Text() == "private") t = _r.Next();
  if (t != Token::String && t != Token::Atom) _r.Expected("the text (a string)");
  box.text = std::string(_r.Text());
  // `at` and `size` say that the box is fully placed, by whichever form; the two corners are held
  // aside until all members are read, since their order is not fixed.
  bool at = false, size = false;
  kicad::Point start, end;
  bool hasStart = false, hasEnd = false;
  Members(
      "text_box",
      [&](const std::string& head) {
        if (head == "at") {
          // Stored as given, without the division by ten that Text() applies to its angle.
          box.at = At("at", &box.angle);
          at = true;
        } else if (head == "size") {
          box.width = Number("the width", "size");
          box.height = Number("the height", "size");
          Close("size");
          size = true;
        } else if (head == "start") {
          start = XY("start");
          hasStart = true;
        } else if (head == "end") {
          end = XY("end");
          hasEnd = true;
        } else if (head == "stroke") {
          box.stroke = Stroke();
        } else if (head == "fill") {
          box.fill = Fill();
        } else if (head == "effects") {
          box.effects = Effects("effects");
        } else if (head == "exclude_from_sim") {
          YesNo("exclude_from_sim");
        } else {
          return false;
        }
        return true;
      },
      NoWords);
  if (hasStart && hasEnd && !at) {
    // KiCad 7's first form: two corners.
    box.at = start;
    // With start (0, 10) and end (20, 4) the width is 20 and the height 10 - 4 = 6, measured down
    // from `start`. If an (at ...) is given as well, it wins and the corners are ignored.
    box.width = end.x - start.x;
    box.height = start.y - end.y;  // y up: from the corner down
    at = size = true;
  }
  if (!at || !size) Bad("this text box has no (at x y angle) and (size w h)");
  return box;
}

kicad::Pin Parser::Pin() {
  kicad::Pin pin;
  // The type and the style are positional: two bare words straight after the head, to be read
  // before Members() takes over. Neither is checked against a list of known words.
  pin.type = Word("the electrical type", "pin");
  pin.style = Word("the graphic style", "pin");
  bool at = false, length = false;
  Members(
      "pin",
      [&](const std::string& head) {
        if (head == "at") {
          pin.at = At("at", &pin.angle);
          at = true;
        } else if (head == "length") {
          pin.length = Number("the length", "pin");
          Close("length");
          length = true;
        } else if (head == "name" || head == "number") {
          // Name and number have the same layout, a string and then optional effects, so one
          // branch reads both and picks the target fields here.
          const bool name = head == "name";
          (name ? pin.name : pin.number) = String(name ? "the name" : "the number", "pin");
          kicad::TextEffects* effects = name ? &pin.nameEffects : &pin.numberEffects;
          Members(
              name ? "name" : "number",
              [&](const std::string& part) {
                if (part != "effects") return false;
                *effects = Effects("effects");
                return true;
              },
              NoWords);
        } else if (head == "hide") {
          pin.hidden = YesNo("hide");
        } else if (head == "alternate") {
          kicad::PinAlternate alternate;
          alternate.name = String("the name", "alternate");
          alternate.type = Word("the electrical type", "alternate");
          alternate.style = Word("the graphic style", "alternate");
          Close("alternate");
          pin.alternates.push_back(alternate);
        } else {
          return false;
        }
        return true;
      },
      [&](const std::string& word) {
        if (word != "hide") return false;
        pin.hidden = true;
        return true;
      });
  // Only the position is required. A pin without (length ...) is kept with length 0, and one
  // without a name or number keeps them empty.
  if (!at) Bad("this pin has no (at x y angle)");
  if (!length) pin.length = 0;
  if (pin.length < 0) Bad("this pin has a negative length");
  return pin;
}

bool Parser::Item(const std::string& head, std::vector<kicad::Item>* items) {
  kicad::Item item;
  // Must come before the shape is read, because the shape's own sub-lists overwrite `_opened`.
  item.place = _item = Opened();
  if (head == "rectangle")
    item.shape = Rectangle();
  else if (head == "polyline")
    item.shape = Polyline();
  else if (head == "circle")
    item.shape = Circle();
  else if (head == "arc")
    item.shape = Arc();
  else if (head == "bezier")
    item.shape = Bezier();
  else if (head == "text")
    item.shape = Text();
  else if (head == "text_box")
    item.shape = TextBox();
  else if (head == "pin")
    item.shape = Pin();
  else
    return false;
  // Reached only when the whole shape was read; an unknown head has returned false before this and
  // adds nothing.
  items->push_back(std::move(item));
  return true;
}

kicad::Property Parser::Property() {
  kicad::Property property;
  // Taken before the members, whose "(" would replace it.
  property.place = Opened();
  bool hidden = false;  // (hide yes) may come before the effects
  // Name and value are positional and come before the members. Both must be present, though either
  // may be an empty string.
  property.name = String("the name", "property");
  property.value = String("the value", "property");
  Members(
      "property",
      [&](const std::string& head) {
        if (head == "id") {
          Number("the id", "property");  // KiCad numbers its fields itself
          Close("id");
        } else if (head == "at") {
          property.at = At("at", &property.angle);
        } else if (head == "effects") {
          property.effects = Effects("effects");
        } else if (head == "show_name") {
          property.showName = YesNo("show_name");
        } else if (head == "do_not_autoplace") {
          property.doNotAutoplace = YesNo("do_not_autoplace");
        } else if (head == "hide") {
          hidden = YesNo("hide");
        } else {
          return false;
        }
        return true;
      },
      [&](const std::string& word) {
        if (word != "hide") return false;
        hidden = true;
        return true;
      });
  // Applied last because Effects() replaces the whole struct and would wipe a flag set earlier. It
  // only ever sets the flag: a hide inside the effects stands even beside (hide no) on the
  // property.
  if (hidden) property.effects.hidden = true;
  return property;
}

// Uses only the name of `symbol`, which is still being built at this point; its other members may
// not have been read yet.
kicad::SubSymbol Parser::SubSymbol(const kicad::Symbol& symbol) {
  kicad::SubSymbol sub;
  sub.place = Opened();
  const std::string name = String("the name", "symbol");
  // A name that does not fit stops the import even with `skipUnknown`, since the unit and style
  // are known from the name alone.
  if (!KicadLibraryReader::SubSymbolUnitAndStyle(symbol.name, name, &sub.unit, &sub.style))
    _r.Fail("the sub-symbol \"" + name + "\" is not named \"" + symbol.name +
            "_UNIT_STYLE\" (UNIT and STYLE numbers)");
  Members(
      "symbol",
      [&](const std::string& head) {
        if (head == "unit_name") {
          sub.unitName = String("the name", "unit_name");
          Close("unit_name");
          return true;
        }
        // The result is passed on, so a head that is no item ends up in Unknown() with "symbol" as
        // its context.
        return Item(head, &sub.items);
      },
      NoWords);
  return sub;
}

kicad::Symbol Parser::Symbol() {
  kicad::Symbol symbol;
  symbol.place = Opened();
  // Read before the members because each sub-symbol's name is checked against it.
  symbol.name = String("the name", "symbol");
  if (symbol.name.empty()) _r.Fail("this symbol has an empty name");
  Members(
      "symbol",
      [&](const std::string& head) {
        if (head == "extends") {
          symbol.extends = String("the parent's name", "extends");
          Close("extends");
        } else if (head == "power") {
          // (power) or, from KiCad 9, (power global|local).
          if (_r.Next() == Token::Atom) {
            // Any word but "global" makes this "power in symbol" an unknown token: refused, or
            // counted with `power` left as it was.
            if (_r.Text() != "global") return false;
            Close("power");
          } else if (_r.Kind() != Token::Close) {
            _r.Expected("')' closing (power)");
          }
          symbol.power = true;
        } else if (head == "pin_numbers") {
          Members(
              "pin_numbers",
              [&](const std::string& part) {
                if (part != "hide") return false;
                symbol.pinNumbersHidden = YesNo("hide");
                return true;
              },
              [&](const std::string& word) {
                if (word != "hide") return false;
                symbol.pinNumbersHidden = true;
                return true;
              });
        } else if (head == "pin_names") {
          Members(
              "pin_names",
              [&](const std::string& part) {
                if (part == "offset") {
                  // The offset is kept together with a flag, because a given 0.508 could not be
                  // told from the default by its value.
                  symbol.pinNameOffset = Number("the offset", "pin_names");
                  symbol.hasPinNameOffset = true;
                  Close("offset");
                } else if (part == "hide") {
                  symbol.pinNamesHidden = YesNo("hide");
                } else {
                  return false;
                }
                return true;
              },
              [&](const std::string& word) {
                if (word != "hide") return false;
                symbol.pinNamesHidden = true;
                return true;
              });
        } else if (head == "in_bom") {
          symbol.inBom = YesNo("in_bom");
        } else if (head == "on_board") {
          symbol.onBoard = YesNo("on_board");
        } else if (head == "exclude_from_sim") {
          symbol.excludeFromSim = YesNo("exclude_from_sim");
        } else if (head == "body_styles") {
          // Either the bare word demorgan, for two styles, or quoted names: two names give 2. An
          // empty (body_styles) gives 0, the same as saying nothing.
          Token t = _r.Next();
          if (t == Token::Atom && _r.Text() == "demorgan") {
            symbol.bodyStyles = 2;
            Close("body_styles");
          } else {
            while (t == Token::String) {
              symbol.bodyStyleNames.emplace_back(_r.Text());
              t = _r.Next();
            }
            if (t != Token::Close) _r.Expected("demorgan, or the names of the body styles");
            symbol.bodyStyles = static_cast<int>(symbol.bodyStyleNames.size());
          }
        } else if (head == "embedded_fonts") {
          // Fonts embedded in the library are not carried over.
          if (YesNo("embedded_fonts")) return false;
        } else if (head == "property") {
          symbol.properties.push_back(Property());
        } else if (head == "symbol") {
          symbol.subSymbols.push_back(SubSymbol(symbol));
        } else {
          return false;
        }
        return true;
      },
      NoWords);
  // Counted after all members are read, because (body_styles) may follow the sub-symbols. Both
  // counts start at 1 at least, so sub-symbols of unit 0 or style 0 do not raise them. With two
  // named styles and a sub-symbol NAME_3_1, units is 3 and styles stays 2, which makes 6
  // representations.
  long units = 1, styles = std::max(1, symbol.bodyStyles);
  auto bounded = [&](const kicad::Place& place) {
    if (units * styles > KicadLibraryReader::kMaxRepresentations)
      FailAt(place, "the symbol \"" + symbol.name + "\" would have " + std::to_string(units) +
                        (units == 1 ? " unit" : " units") + " of " + std::to_string(styles) +
                        (styles == 1 ? " body style" : " body styles") + ", more than the " +
                        std::to_string(KicadLibraryReader::kMaxRepresentations) +
                        " representations a symbol may have");
  };
  // The named body styles alone may pass the limit, and that is reported at the symbol itself.
  bounded(symbol.place);
  for (const kicad::SubSymbol& sub : symbol.subSymbols) {
    units = std::max<long>(units, sub.unit);
    styles = std::max<long>(styles, sub.style);
    // Checked after each sub-symbol, not once at the end, so the error points at the one that
    // first takes the product over the limit.
    bounded(sub.place);
  }
  return symbol;
}

kicad::Library Parser::Library() {
  kicad::Library library;
  if (_r.Next() != Token::Open) _r.Expected("'(' opening (kicad_symbol_lib ...)");
  // Library() consumes this "(" itself instead of through Members(), so `_opened` is not set for
  // it and the place is kept here.
  const kicad::Place opened = Here();
  Head("kicad_symbol_lib");
  bool version = false;
  Members(
      "kicad_symbol_lib",
      [&](const std::string& head) {
        if (head == "version") {
          double value = Number("the version", "kicad_symbol_lib");
          // A date, YYYYMMDD; what no long holds would be undefined.
          if (value != std::floor(value) || value < 0 || value > 1e15)
            _r.Fail("the version " + std::string(_r.Text()) +
                    " is not a whole number of a date (YYYYMMDD)");
          // Whole and within 0 to 1e15 by now. The value is only stored: no version is refused for
          // being too old or too new.
          library.version = static_cast<long>(value);
          Close("version");
          version = true;
        } else if (head == "generator") {
          library.generator = String("the generator", "kicad_symbol_lib");
          Close("generator");
        } else if (head == "generator_version") {
          // Read to be checked as a string and passed over; the value is dropped.
          String("the generator's version", "kicad_symbol_lib");
          Close("generator_version");
        } else if (head == "embedded_fonts") {
          if (YesNo("embedded_fonts")) return false;
        } else if (head == "symbol") {
          library.symbols.push_back(Symbol());
        } else {
          return false;
        }
        return true;
      },
      NoWords);
  // Members() stopped at the ")" of the outer list, so anything after it, even a second library,
  // is refused.
  if (_r.Next() != Token::End) _r.Expected("the end of the file after (kicad_symbol_lib ...)");
  // The version may stand anywhere among the members, so its absence is certain only now. The
  // error names the start of the library, not the end of the file where the reader stands.
  if (!version) FailAt(opened, "the library gives no (version N)");
  return library;
}

}  // namespace

kicad::Library KicadLibraryReader::Read(SExpressionReader& reader, const Options& options,
                                        std::vector<Skipped>* skipped) {
  // A new parser for each call, so its index of skipped tokens starts empty. Entries already in
  // `skipped` are left alone and new ones are appended, even for a key that is there already.
  Parser parser(reader, options, skipped);
  return parser.Library();
}

bool KicadLibraryReader::SubSymbolUnitAndStyle(const std::string& symbolName,
                                               const std::string& subName, int* unit, int* style) {
  // "NAME_U_B": the symbol's own name, then two numbers, read from the end
  // (names such as "Raspberry_Pi_2_3" hold underscores and digits).
  if (subName.size() < symbolName.size() + 4 ||
      subName.compare(0, symbolName.size(), symbolName) != 0 || subName[symbolName.size()] != '_')
    return false;
  // What follows "NAME_". For the symbol "Raspberry_Pi_2_3" and the sub-symbol
  // "Raspberry_Pi_2_3_1_2" this is "1_2", so underscores within the name play no part in the
  // split.
  const std::string rest = subName.substr(symbolName.size() + 1);
  // The first underscore splits the rest. In "1_2_3" the style would be "2_3", which the digit
  // check refuses.
  const std::string::size_type bar = rest.find('_');
  if (bar == std::string::npos || bar == 0 || bar + 1 >= rest.size()) return false;
  auto number = [](const std::string& digits, int* value) {
    // Six digits at most keep the value within 999999, so the sum below cannot overflow an int.
    if (digits.empty() || digits.size() > 6) return false;
    int n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    *value = n;
    return true;
  };
  // The unit is stored before the style is checked, so after a false result `*unit` may already
  // have changed; callers must not use either value then.
  return number(rest.substr(0, bar), unit) && number(rest.substr(bar + 1), style);
}
