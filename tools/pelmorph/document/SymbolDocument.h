// SymbolDocument: a symbol document loaded into the host's feature modeler.
//
// The features live in one host container (VORFeatureContainer), which
// holds them and their undo history. The document adds what is not feature
// data: which features each symbol lists, and the view (its nodes,
// navigation instances and scale), built with the host's view nodes and
// kept here so that saving writes it back as it was read. The view is kept
// as a flat table of nodes, so that a view of any depth is read, written
// and destroyed without recursion.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "VORFeatureContainer.h"
#include "VORMath.h"

/// A feature shown at a view node, with its placement in the node.
struct ViewShowing {
  std::string featureId;
  VORMathTransformation2D placement;
};

/// A node of a document's view.
struct ViewNodeDescription {
  std::string name;
  VORMathTransformation2D placement;  ///< in the parent node; unused at the top
  bool isNavigationInstance = false;
  VORMathPoint2D location;  ///< of a navigation instance
  std::vector<ViewShowing> showings;
  std::size_t parent = 0;             ///< index of the parent node; unused at the top
  std::vector<std::size_t> children;  ///< indices of the child nodes, in order
};

/// The grid a document is drawn on in the editor: where it snaps.
struct DocumentGrid {
  double spacing = 1;  ///< in model units, above zero
};

struct ViewDescription {
  std::optional<double> scale;
  /// Node 0 is the top; a node comes after its parent.
  std::vector<ViewNodeDescription> nodes;
};

class SymbolDocument {
 public:
  struct Symbol {
    std::string name;
    /// In document order. A feature stays listed when it leaves the
    /// container (its making undone, or deleted), so that it comes back
    /// at its place when that is undone; what is saved and counted is
    /// what the container holds (Holds).
    std::vector<VORISpecObject_var> features;
  };

  SymbolDocument(std::string file, VORIContainer_var container);
  ~SymbolDocument();
  SymbolDocument(const SymbolDocument&) = delete;
  SymbolDocument& operator=(const SymbolDocument&) = delete;

  /// The file the document was read from, as named to the tool.
  const std::string& File() const { return _file; }
  VORIContainer* Container() const { return _container; }
  /// The feature `id`, without a new reference, or null.
  VORISpecObject* Find(const std::string& id) const;
  /// Whether the container holds `feature` now (false for a feature taken
  /// out: its making undone, or deleted).
  bool Holds(VORISpecObject* feature) const;
  /// An id no feature of the container has: `base` itself when it is free
  /// (unless `numbered`), else `base` with "-N" for the first free N from
  /// 2 (from 1 when `numbered`). Successive calls with one base do not
  /// search again from the start.
  std::string UniqueId(const std::string& base, bool numbered = false);

  std::vector<Symbol>& Symbols() { return _symbols; }
  const std::vector<Symbol>& Symbols() const { return _symbols; }
  /// The index in Symbols() of the symbol that lists `feature`, or -1.
  /// Quick for the features of symbols as they were added (their
  /// containers, sets and representations); a feature listed since by List
  /// costs the index made again, once.
  long SymbolOf(const VORISpecObject* feature);
  /// Lists `feature` in symbol `symbol`, behind what it lists. Throws
  /// std::bad_alloc (the feature is then listed where saving adopts it).
  void List(std::size_t symbol, VORISpecObject* feature);
  /// Drops the symbols from index `count` on (a maker that gave up on
  /// them, their features taken out of the container).
  void DropSymbols(std::size_t count);
  /// Appends `symbol` to Symbols() and gives its index. Never throws
  /// when Symbols() has room for one more (reserve it first).
  std::size_t AddSymbol(Symbol&& symbol);

  /// The vertices x1, y1, x2, y2, ... of `feature`; empty when it has none.
  static std::vector<double> Vertices(VORISpecObject* feature);
  /// Stores the vertices of `feature`: S_OK, or the first failure of the
  /// feature modeler (E_FAIL when the feature has no vertices to store).
  static HRESULT SetVertices(VORISpecObject* feature, const std::vector<double>& vertices);

  /// The document's grid, when it has one (the editor keeps it there).
  const std::optional<DocumentGrid>& Grid() const { return _grid; }
  void SetGrid(std::optional<DocumentGrid> grid) { _grid = grid; }

  const std::optional<ViewDescription>& View() const { return _view; }
  /// Builds the view with the host's view nodes. False when a node cannot
  /// be made or a feature cannot be shown; `problem` then says which.
  bool BuildView(ViewDescription view, std::string* problem);
  /// The host's view node of node `index` of View(), without a reference.
  VORBaseUnknown* ViewNode(std::size_t index) const;

  /// The features in creation order that no symbol lists (clones made
  /// while the document was edited) are listed by the symbol that lists
  /// the feature aggregating them, or by the last symbol.
  void AdoptUnlistedFeatures();

 private:
  void ReleaseView();

  std::string _file;
  VORIContainer_var _container;
  std::vector<Symbol> _symbols;
  std::optional<DocumentGrid> _grid;
  std::optional<ViewDescription> _view;
  std::vector<VORBaseUnknown_var> _viewNodes;  // by node index
  std::vector<VORBaseUnknown_var> _shownFeatures;
  std::unordered_map<std::string, unsigned long> _nextNumber;  // by base of UniqueId
  // The symbol of each listed feature, made when first asked; the symbols
  // added since are entered when asked for a feature it lacks, and it is
  // made again when they do not hold it (listed by List, or another hand).
  std::unordered_map<const VORBaseUnknown*, std::size_t> _symbolOf;
  std::size_t _indexed = 0;  // symbols the index was made from
};
