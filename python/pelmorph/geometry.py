"""Values of the plane as the module gives them: points, boxes, matrices.

They are named tuples: they compare, unpack and print as tuples do, and
any pair of numbers is taken where a Point is asked for.
"""

from typing import NamedTuple


class Point(NamedTuple):
    """A point, or a vector, in model units."""

    x: float
    y: float


class Box(NamedTuple):
    """The box of a shape or of a representation, as the module computes it:
    from (xmin, ymin) to (xmax, ymax), in model units."""

    xmin: float
    ymin: float
    xmax: float
    ymax: float

    @property
    def width(self) -> float:
        return self.xmax - self.xmin

    @property
    def height(self) -> float:
        return self.ymax - self.ymin

    @property
    def centre(self) -> Point:
        return Point((self.xmin + self.xmax) / 2, (self.ymin + self.ymax) / 2)


class Matrix(NamedTuple):
    """A 2D affine placement: it maps (x, y) to
    (a*x + b*y + tx, c*x + d*y + ty)."""

    a: float
    b: float
    c: float
    d: float
    tx: float
    ty: float

    def apply(self, point) -> Point:
        """The point `point` (any pair of numbers) placed by this matrix."""
        x, y = point
        return Point(self.a * x + self.b * y + self.tx, self.c * x + self.d * y + self.ty)


class Steps(NamedTuple):
    """How many steps a document's history holds to undo and to redo."""

    undo: int
    redo: int
