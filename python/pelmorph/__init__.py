"""pelmorph: symbol documents from Python, through the VORPelmorph module.

    import pelmorph

    with pelmorph.open("valve.pelmorph.json") as doc:
        body = doc["body"]                  # a pelmorph.Rectangle
        print(body, body.box())
        with doc.transaction():             # one undo step
            body.corner_radius = 2
            doc.add_rectangle("valve.main", 0, 30, 10, 4, filled=True)
        doc.save()

Documents are read (pelmorph.open), changed and saved as the pelmorph tool
does: every read goes through the module's operations, every change is a
command of the tool's command table (each a method of Document), one undo
step each, with the same refusals.
"""

from . import errors, geometry
from ._pelmorph import (  # noqa: F401  (the public names)
    ArcCircle,
    ArcEllipse,
    ComplementaryRepresentation,
    Document,
    Feature,
    GraphicStyle,
    Group,
    Line,
    LibrarySymbol,
    Picture,
    Pin,
    PinAlternate,
    Point,
    Polyline,
    Property,
    Rectangle,
    Representation,
    RepresentationSet,
    Shape,
    Symbol,
    SymbolReference,
    SymbolText,
    Text,
    TextBox,
    Transaction,
    commands,
    module_path,
    new,
    open,
    parse_script,
)
from ._commands import install as _install
from .errors import (  # noqa: F401
    ClosedError,
    DocumentError,
    Error,
    ModuleError,
    ModuleWarning,
    RefusedError,
    RemovedError,
)
from .geometry import Box, Matrix, Steps  # noqa: F401

_install(Document, commands())

__version__ = "0.1.0"

__all__ = [
    "ArcCircle",
    "ArcEllipse",
    "Box",
    "ClosedError",
    "ComplementaryRepresentation",
    "Document",
    "DocumentError",
    "Error",
    "Feature",
    "GraphicStyle",
    "Group",
    "LibrarySymbol",
    "Line",
    "Matrix",
    "ModuleError",
    "ModuleWarning",
    "Picture",
    "Pin",
    "PinAlternate",
    "Point",
    "Polyline",
    "Property",
    "Rectangle",
    "RefusedError",
    "RemovedError",
    "Representation",
    "RepresentationSet",
    "Shape",
    "Steps",
    "Symbol",
    "SymbolReference",
    "SymbolText",
    "Text",
    "TextBox",
    "Transaction",
    "commands",
    "errors",
    "geometry",
    "module_path",
    "new",
    "open",
    "parse_script",
]
