// Features the host-side benchmarks measure: shapes created in a host
// container and placed through the module's own interfaces, the same way
// the modeler builds a symbol.
#pragma once

#include <cstddef>
#include <string>

#include "VORBaseUnknown_var.h"
#include "VORLists.h"

struct ArcSample;
class VORIContainer;

/// Bytes of the process heap in use now (malloc arenas and mapped blocks);
/// the host's small-object pool draws its chunks from the same heap.
std::size_t HeapBytesInUse();

/// A container (a document) that holds the benchmark's features and lets
/// them go when it is destroyed.
class ShapeDocument {
 public:
  ShapeDocument();
  ~ShapeDocument();
  ShapeDocument(const ShapeDocument&) = delete;
  ShapeDocument& operator=(const ShapeDocument&) = delete;

  /// True when the host could create a container.
  bool IsValid() const { return _container != nullptr; }
  VORIContainer* Container() const;

  /// A new feature of `type`, or a null handle.
  VORBaseUnknown_var Create(const char* type);
  /// A rectangle placed at (x, y), `width` by `height`, turned by `angle`
  /// degrees; a null handle when any step fails.
  VORBaseUnknown_var Rectangle(double x, double y, double width, double height, double angle);
  /// An arc of a circle with `arc`'s angles and radius; null on failure.
  VORBaseUnknown_var ArcCircle(const ArcSample& arc);
  /// Shape number `i` of a mixed list: rectangles, polylines, lines, arcs
  /// of circles and of ellipses in turn, at varied places and sizes.
  VORBaseUnknown_var MixedShape(std::size_t i);

  /// A representation set whose main representation holds `shapes`
  /// rectangles; null on failure.
  VORBaseUnknown_var RepresentationSet(long shapes);

  /// What went wrong last, for the benchmark's skip message.
  const std::string& LastError() const { return _error; }

 private:
  bool Place(const VORBaseUnknown_var& shape, double x, double y, double width, double height,
             double angle);
  VORBaseUnknown_var _container;
  std::string _error;
};
