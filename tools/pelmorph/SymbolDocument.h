// SymbolDocument: a symbol document loaded into the host's feature modeler.
//
// The features live in one host container (VORFeatureContainer), which
// holds them and their undo history. The document adds what is not feature
// data: which features each symbol lists, the vertices of polylines and
// lines where their feature type has no attribute for them, and the view
// (its nodes, navigation instances and scale), built with the host's view
// nodes and kept here so that saving writes it back as it was read.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VORFeatureContainer.h"
#include "VORMath.h"

/// A feature shown at a view node, with its placement in the node.
struct ViewShowing {
  std::string featureId;
  VORMathTransformation2D placement;
};

/// A node of a document's view and the nodes below it.
struct ViewNodeDescription {
  std::string name;
  VORMathTransformation2D placement;  ///< in the parent node; unused at the top
  bool isNavigationInstance = false;
  VORMathPoint2D location;  ///< of a navigation instance
  std::vector<ViewShowing> showings;
  std::vector<ViewNodeDescription> children;
};

struct ViewDescription {
  std::optional<double> scale;
  ViewNodeDescription top;
};

class SymbolDocument {
 public:
  struct Symbol {
    std::string name;
    std::vector<std::string> featureIds;  ///< in document order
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

  std::vector<Symbol>& Symbols() { return _symbols; }
  const std::vector<Symbol>& Symbols() const { return _symbols; }

  /// Name of the attribute that holds the vertices of features of `type`,
  /// or empty when the type keeps none (the document then keeps them).
  static std::string VertexAttribute(const std::string& type);
  /// Vertices x1, y1, x2, y2, ... of feature `id`, kept by the document.
  std::map<std::string, std::vector<double>>& DocumentVertices() { return _vertices; }
  const std::map<std::string, std::vector<double>>& DocumentVertices() const { return _vertices; }
  /// The vertices of `id` wherever they are kept; empty when it has none.
  std::vector<double> Vertices(const std::string& id) const;
  /// Stores the vertices of `id` where its type keeps them. False when the
  /// feature modeler refuses them.
  bool SetVertices(const std::string& id, const std::vector<double>& vertices);

  const std::optional<ViewDescription>& View() const { return _view; }
  /// Builds the view with the host's view nodes. False when a node cannot
  /// be made or a feature cannot be shown; `problem` then says which.
  bool BuildView(const ViewDescription& view, std::string* problem);

  /// The features in creation order that no symbol lists (clones made
  /// while the document was edited) are listed by the symbol that lists
  /// the feature aggregating them, or by the last symbol.
  void AdoptUnlistedFeatures();

 private:
  std::string _file;
  VORIContainer_var _container;
  std::vector<Symbol> _symbols;
  std::map<std::string, std::vector<double>> _vertices;
  std::optional<ViewDescription> _view;
  std::vector<VORBaseUnknown_var> _viewNodes;
  std::vector<VORBaseUnknown_var> _shownFeatures;
};
