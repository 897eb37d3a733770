// ShapeMaker: makes symbols and their shapes in a document the way the
// modeler does. Every feature is made by the host's container
// (CreateFeature) and set through the module's own operations: position,
// width, height, angle, fill, corner radius, radius and radii, arc angles,
// shape data (Compute2DShapeData), and a representation's AddGeometry or
// AddText. No shape attribute is written behind the module's back; what
// the module has no operation for (a text's content, the vertices a line
// is drawn by, a symbol container's set) goes through the feature's
// attribute access.
//
// Importers, the `add` command, the editor and scripting all make shapes
// here. Each call makes one feature (or one symbol) whole or not at all:
// when the container or the module refuses a step, whatever was made of it
// is discarded again, and the call gives the module's result code (or the
// container's) with a plain reason naming the shape. A call runs inside
// the caller's undo transaction, if one is open, and is one undo step of
// its own otherwise; a Batch makes many calls (an import) one step.
//
// Coordinates are those of the representation the shape goes into, lengths
// are in model units, and angles are Angle values: a rotation is stored in
// degrees and arc angles in radians, as the catalog keeps them. Every made
// feature is listed in the document's symbol that lists its representation
// (SymbolDocument::Symbols), behind what that symbol lists already.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "Angle.h"
#include "SymbolDocument.h"
#include "VORMath.h"
#include "VORTypes.h"

class ShapeMaker {
 public:
  /// A rectangle about its centre, turned by `angle` about it.
  struct Rectangle {
    Rectangle() = default;
    Rectangle(VORMathPoint2D c, double w, double h, Angle a = Angle(), double r = 0.0,
              bool f = false)
        : centre(c), width(w), height(h), angle(a), cornerRadius(r), filled(f) {}
    VORMathPoint2D centre;
    double width = 0.0;
    double height = 0.0;
    Angle angle;
    double cornerRadius = 0.0;  ///< a length, at most half the smaller side
    bool filled = false;
  };
  /// A polyline through `vertices` (two or more), in the order given.
  struct Polyline {
    Polyline() = default;
    explicit Polyline(std::vector<VORMathPoint2D> v, bool f = false)
        : vertices(std::move(v)), filled(f) {}
    std::vector<VORMathPoint2D> vertices;
    bool filled = false;
  };
  /// A line from one point to another.
  struct Line {
    Line() = default;
    Line(VORMathPoint2D a, VORMathPoint2D b) : from(a), to(b) {}
    VORMathPoint2D from;
    VORMathPoint2D to;
  };
  /// An arc of a circle from `start` to `end`, in the direction of growing
  /// angles (from the x axis towards the y axis). An end a whole turn or
  /// more from the start gives the whole circle; an end at the start
  /// itself gives no arc and is refused.
  struct ArcCircle {
    ArcCircle() = default;
    ArcCircle(VORMathPoint2D c, double r, Angle s, Angle e, bool f = false)
        : centre(c), radius(r), start(s), end(e), filled(f) {}
    VORMathPoint2D centre;
    double radius = 0.0;
    Angle start;
    Angle end;
    bool filled = false;
  };
  /// An arc of an ellipse whose x axis is turned by `rotation`; `start`
  /// and `end` are measured in the ellipse's own frame, as for a circle.
  struct ArcEllipse {
    ArcEllipse() = default;
    ArcEllipse(VORMathPoint2D c, double rx, double ry, Angle turned, Angle s, Angle e,
               bool f = false)
        : centre(c), xRadius(rx), yRadius(ry), rotation(turned), start(s), end(e), filled(f) {}
    VORMathPoint2D centre;
    double xRadius = 0.0;
    double yRadius = 0.0;
    Angle rotation;
    Angle start;
    Angle end;
    bool filled = false;
  };
  struct Point {
    Point() = default;
    explicit Point(VORMathPoint2D p) : position(p) {}
    VORMathPoint2D position;
  };
  struct Text {
    Text() = default;
    Text(std::string c, VORMathPoint2D p) : content(std::move(c)), position(p) {}
    std::string content;
    VORMathPoint2D position;
  };
  /// A pin of a schematic symbol ("DifPin", a kind of line): its line runs
  /// from the connection point outwards to `end`, and it aggregates a
  /// point ("DifPoint", id "<pin id>.end") at the connection point, the
  /// first vertex of its line.
  struct Pin {
    /// The electrical types and graphic styles KiCad names, '|' between
    /// them (what the commands accept; an importer keeps what its file
    /// says).
    static constexpr const char* kTypes =
        "input|output|bidirectional|tri_state|passive|free|unspecified|power_in|power_out|"
        "open_collector|open_emitter|no_connect";
    static constexpr const char* kStyles =
        "line|inverted|clock|inverted_clock|input_low|clock_low|output_low|edge_clock_high|"
        "non_logic";

    Pin() = default;
    Pin(VORMathPoint2D c, VORMathPoint2D e, std::string n = "", std::string nm = "")
        : connection(c), end(e), number(std::move(n)), name(std::move(nm)) {}
    /// The far end of a pin of `length` from `connection` in `direction`
    /// (from the x axis, counter-clockwise): exact along the axes, where
    /// KiCad's pins point.
    static VORMathPoint2D End(VORMathPoint2D connection, double length, Angle direction);
    VORMathPoint2D connection;
    VORMathPoint2D end;
    std::string number;
    std::string name;
    /// One of kTypes.
    std::string electricalType = "passive";
    /// One of kStyles.
    std::string style = "line";
    bool hidden = false;
  };
  using Shape = std::variant<Rectangle, Polyline, Line, ArcCircle, ArcEllipse, Point, Text, Pin>;

  /// What one call made: the feature, or why not.
  struct Made {
    /// S_OK; otherwise the code of the step that was refused: the
    /// module's, the container's (E_OUTOFMEMORY, or E_FAIL for a feature
    /// it could not make) or E_INVALIDARG for values refused before the
    /// module was asked (a number that is not finite, a taken id, ...).
    HRESULT code = E_FAIL;
    /// Plain words naming the shape, when the code is not S_OK.
    std::string reason;
    /// The feature made (the container holds it; no reference here), or
    /// null.
    VORISpecObject* feature = nullptr;
    explicit operator bool() const { return feature != nullptr; }
  };

  /// A symbol as the document knows it: a symbol container ("DifSymbolContainer")
  /// aggregating its representation set ("DifCompBaseRepresentation"),
  /// which holds a main representation ("DifRepresentation") and any
  /// number of complementary ones ("DifComplementaryRepresentation").
  struct Symbol {
    Symbol() = default;
    Symbol(std::string n, std::string i = "", std::vector<std::string> alternatives = {}, int c = 0)
        : name(std::move(n)),
          id(std::move(i)),
          complementary(std::move(alternatives)),
          current(c) {}
    /// The symbol's name in the document, and the base of the ids made.
    std::string name;
    /// The symbol container's id; empty: the name. The set is "<id>.set",
    /// the main representation "<id>.main", complementary ones as given.
    std::string id;
    /// One id for each complementary representation to make; an empty
    /// one is made ("<id>.alt", "<id>.alt-2", ...).
    std::vector<std::string> complementary;
    /// The set's current representation: 0 the main one, k the k-th
    /// complementary one, -1 none.
    int current = 0;
    /// The container's feature type: empty, "DifSymbolContainer"; or a
    /// type derived from it ("DifLibrarySymbol").
    std::string type;
    /// The ids of the set and of the main representation; empty: made as
    /// said above.
    std::string setId;
    std::string mainId;
  };
  struct MadeSymbol {
    HRESULT code = E_FAIL;  ///< as Made::code
    std::string reason;
    VORISpecObject* container = nullptr;
    VORISpecObject* set = nullptr;
    VORISpecObject* main = nullptr;
    std::vector<VORISpecObject*> complementary;
    std::size_t symbol = 0;  ///< its index in SymbolDocument::Symbols
    explicit operator bool() const { return container != nullptr; }
  };

  /// One undo step for everything made while it lives (an import): a
  /// transaction of the document's history, when it keeps one. Throws
  /// std::bad_alloc, nothing begun, when the history cannot open it.
  class Batch {
   public:
    explicit Batch(SymbolDocument& document);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    VORUndoTransaction _transaction;
  };

  explicit ShapeMaker(SymbolDocument& document) : _document(document) {}

  /// Makes a symbol: its container, set and representations, listed as a
  /// new symbol of the document. Ids given must be free; the others are
  /// made free. On failure nothing of it is left (and no symbol added).
  MadeSymbol MakeSymbol(const Symbol& symbol);

  /// Makes `shape` and appends it to `representation` (a "DifRepresentation"
  /// or "DifComplementaryRepresentation" of the document): shapes to its
  /// geometries, texts to its texts. `id` must be free; empty: one is made
  /// from the shape's kind ("rectangle-1", "arc-circle-3", ...). `type`,
  /// when given, is a feature type derived from the shape's (a
  /// "DifSymbolText" for a text, a "DifTextBox" for a rectangle), whose
  /// further attributes are the caller's to set.
  Made Add(VORISpecObject* representation, const Shape& shape, const std::string& id = "",
           const std::string& type = "");

  /// How shapes are stroked: the width of their strokes (0: not stroked)
  /// and how the strokes end and turn, as SVG names them.
  struct Style {
    Style() = default;
    Style(double w, std::string cap = "butt", std::string join = "miter")
        : strokeWidth(w), lineCap(std::move(cap)), lineJoin(std::move(join)) {}
    double strokeWidth = 1.0;
    std::string lineCap = "butt";    ///< "butt", "round" or "square"
    std::string lineJoin = "miter";  ///< "miter", "round" or "bevel"
  };

  /// Makes a graphic style ("DifGraphicStyle") for `shapes` (shapes of the
  /// document, listed by reference), held by `container` (a symbol
  /// container of the document) in its styles. `id` must be free; empty:
  /// "<container>.style", made free. A width that is not finite or is
  /// negative, and a cap or join SVG does not name, are refused
  /// (E_INVALIDARG) before anything is made.
  Made AddStyle(VORISpecObject* container, const Style& style,
                const std::vector<VORISpecObject*>& shapes, const std::string& id = "");

  /// The features of the document's symbol `symbol` that the container
  /// holds, in document order.
  std::vector<VORISpecObject*> Features(std::size_t symbol) const;

  /// The word for a shape's kind in the tool ("rectangle", "line",
  /// "polyline", "arc-circle", "arc-ellipse", "point", "text", "pin") and its
  /// feature type in the catalog ("DifRectangle", ...).
  static const char* KindOf(const Shape& shape);
  static const char* TypeOf(const Shape& shape);
  /// The word for the kind of feature type `type`, or of the nearest type
  /// it derives from ("rectangle" for a "DifTextBox"), or null for a type
  /// that is none of the shapes above.
  static const char* KindOf(const std::string& type);

  /// Puts the connection point of `pin` (a "DifPin") where its line starts
  /// now, through the module: after the line was moved, turned, mirrored
  /// or reshaped. S_OK, also when it stands there already; S_FALSE for a
  /// pin without a connection point or a line; else the module's code.
  static HRESULT PlaceConnection(VORISpecObject* pin);

  /// Start and end angles of an arc, in radians, as the arc is stored: the
  /// start in [0, 2π) and the end in [0, 2π) too (less than the start for
  /// an arc crossing angle 0), or 0 and 2π for the whole turn, so that the
  /// module's box and every drawing agree on the arc. False, with the
  /// angles untouched, for an arc without length (its end at its start)
  /// or angles that are not finite.
  static bool StoredArcAngles(Angle start, Angle end, double& storedStart, double& storedEnd);

 private:
  class Making;   // one call: its transaction, what it made, its refusal
  struct Values;  // checks a shape's values before anything is made
  struct Steps;   // sets a made feature through the module
  // What a call made: its refusal, or `feature` kept and listed with the
  // document's symbol of `owner` (else, with `orLastSymbol`, the last).
  Made Outcome(Making& making, VORISpecObject* feature, VORISpecObject* owner, bool orLastSymbol);

  SymbolDocument& _document;
};
