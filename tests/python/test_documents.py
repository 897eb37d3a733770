"""Documents from Python: opening (JSON, KiCad, SVG), the typed features and
what they read through the module (compared with `pelmorph inspect --json`),
saving and drawing as the tool does, with its refusals."""

import json
import os
import pathlib
import stat
import subprocess
import sys

import pytest

import pelmorph
from pelmorph.geometry import Box, Matrix, Point

from conftest import PANEL, ROOT, VALVE, run_tool

KICAD_LIBRARY = pathlib.Path("/usr/share/kicad/symbols/Device.kicad_sym")


def inspected(path):
    return json.loads(run_tool("inspect", path, "--json").stdout)


@pytest.mark.parametrize("path", [VALVE, PANEL], ids=["valve", "panel"])
def test_every_feature_reads_as_inspect_reports_it(path):
    report = inspected(path)
    with pelmorph.open(path) as document:
        for item in report["shapes"]:
            shape = document[item["id"]]
            assert isinstance(shape, pelmorph.Shape) and shape.type == item["type"]
            assert shape.position == Point(*item["position"])
            assert shape.matrix() == Matrix(*item["matrix"])
            owner = shape.owner
            assert (owner.id if owner else None) == item["owner"]
            if isinstance(shape, pelmorph.Point):
                for name in ("width", "height", "angle", "filled"):
                    assert not hasattr(shape, name), name
                continue
            assert (shape.width, shape.height, shape.angle, shape.filled) == (
                item["width"],
                item["height"],
                item["angle"],
                item["filled"],
            )
            assert [tuple(c) for c in shape.corners()] == [tuple(c) for c in item["box"]]
            xs, ys = zip(*item["box"])
            assert shape.box() == Box(min(xs), min(ys), max(xs), max(ys))
            named = {
                "cornerRadius": "corner_radius",
                "radius": "radius",
                "xRadius": "x_radius",
                "yRadius": "y_radius",
                "startAngle": "start_angle",
                "endAngle": "end_angle",
            }
            for key, attribute in named.items():
                if key in item:
                    assert getattr(shape, attribute) == item[key], (item["id"], key)
            if "vertices" in item:
                assert shape.vertices == [Point(*v) for v in item["vertices"]]
            if "matrixInView" in item:
                assert shape.matrix_in_view() == Matrix(*item["matrixInView"])
        for item in report["representations"]:
            representation = document[item["id"]]
            assert [f.id for f in representation.shapes()] == item["geometries"]
            assert [f.id for f in representation.texts()] == item["texts"]
            assert [f.id for f in representation.pictures()] == item["pictures"]
            for key, with_origin in (("box", False), ("boxWithOrigin", True)):
                box = item[key]
                assert representation.box(with_origin=with_origin) == Box(
                    box["xMin"], box["yMin"], box["xMax"], box["yMax"]
                )
        for item in report["representationSets"]:
            representation_set = document[item["id"]]
            assert isinstance(representation_set, pelmorph.RepresentationSet)
            main, current = representation_set.main, representation_set.current
            assert (main.id if main else None) == item.get("main")
            assert (current.id if current else None) == item.get("current")
            assert [r.id for r in representation_set.complementary] == item.get("complementary", [])
        for item in report["texts"]:
            assert document[item["id"]].text == item["text"]
            assert document[item["id"]].position == Point(*item["position"])


def test_features_come_in_document_order_as_objects_of_their_types(valve, panel):
    assert [f.id for f in valve.features()] == [
        "valve", "valve.main", "label", "body", "pipe", "stem", "port", "wheel", "dial",
        "valve.simple", "outline",
    ]  # fmt: skip
    assert [type(f).__name__ for f in valve] == [
        "RepresentationSet", "Representation", "Text", "Rectangle", "Polyline", "Line", "Point",
        "ArcCircle", "ArcEllipse", "ComplementaryRepresentation", "Rectangle",
    ]  # fmt: skip
    assert len(valve) == 11 and "body" in valve and valve["body"] in valve
    assert "nothing" not in valve and valve.get("nothing") is None
    with pytest.raises(KeyError):
        valve["nothing"]
    # What no id can be (a NUL, a lone surrogate) is no id: never another.
    for key in ("body\0x", "body\udcff"):
        assert key not in valve and valve.get(key) is None, repr(key)
        with pytest.raises(KeyError) as raised:
            valve[key]
        assert raised.value.args == (key,)
    assert valve["body"] == valve["body"] and hash(valve["body"]) == hash(valve["body"])
    assert [s.id for s in panel.symbols()] == ["panel"]
    assert isinstance(panel["cluster"], pelmorph.Group)
    assert [m.id for m in panel["cluster"].members] == ["knob", "slot"]
    assert panel["panel"].set == panel["panel.set"]
    assert panel["logo"].source == "logo.png"
    assert panel["knob"].parent == panel["cluster"]


def test_every_catalog_type_has_a_class_named_after_it():
    classes = pelmorph._pelmorph._feature_classes()
    special = {
        "DifCompBaseRepresentation": "RepresentationSet",
        "DifSymbolContainer": "Symbol",
    }
    for type_name, cls in classes.items():
        assert cls.__name__ == special.get(type_name, type_name[len("Dif"):]), type_name
        assert getattr(pelmorph, cls.__name__) is cls
    assert issubclass(pelmorph.Pin, pelmorph.Line) and issubclass(pelmorph.TextBox, pelmorph.Rectangle)
    assert issubclass(pelmorph.LibrarySymbol, pelmorph.Symbol)
    assert issubclass(pelmorph.ComplementaryRepresentation, pelmorph.Representation)


def test_repr_says_what_a_thing_is(valve, panel):
    assert repr(valve["body"]) == "<Rectangle 'body' 40 x 24 at (0, 0)>"
    assert repr(valve["wheel"]) == "<ArcCircle 'wheel' radius 6 at (0, 30)>"
    assert repr(valve["dial"]) == "<ArcEllipse 'dial' 8 x 4 at (28, 0)>"
    assert repr(valve["pipe"]) == "<Polyline 'pipe' 4 vertices at (0, -20)>"
    assert repr(valve["port"]) == "<Point 'port' at (-20, 0)>"
    assert repr(valve["label"]) == "<Text 'label' 'V-101' at (0, -32)>"
    assert repr(valve["valve.simple"]) == "<ComplementaryRepresentation 'valve.simple' 1 shape>"
    assert repr(valve["valve"]) == "<RepresentationSet 'valve' main 'valve.main', 1 complementary>"
    assert repr(panel["panel"]) == "<Symbol 'panel' 2 components>"
    assert repr(valve) == f"<Document '{VALVE}' 1 symbol, 11 features>"
    assert repr(valve["body"].box()) == "Box(xmin=-20.0, ymin=-12.0, xmax=20.0, ymax=12.0)"


def test_open_takes_paths_as_python_does_and_checks_what_import_checks(tmp_path):
    drawing = tmp_path / "icon.svg"
    drawing.write_text(
        '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">'
        '<path d="M1 1H5" stroke="black"/></svg>'
    )
    for path in (drawing, str(drawing), bytes(drawing)):
        with pelmorph.open(path) as doc:
            assert [s.id for s in doc.symbols()] == ["icon"], repr(path)
    refused = [
        (lambda: pelmorph.open(str(drawing) + "\0.json"), "holds a NUL character"),
        (lambda: pelmorph.open(drawing, curves="arcs"), 'curves must be "polyline"'),
        (lambda: pelmorph.open(drawing, tolerance=-1), "tolerance must be a positive number"),
        (lambda: pelmorph.open(drawing, tolerance=float("nan")), "tolerance must be"),
        (lambda: pelmorph.open(drawing, tolerance=float("inf")), "tolerance must be"),
    ]
    for call, message in refused:
        with pytest.raises(ValueError, match=message):
            call()
    with pelmorph.open(drawing, curves="polyline", tolerance=0.01) as doc:
        assert len(doc.symbols()) == 1


def test_an_imported_drawing_is_never_saved_over_the_file_it_came_from(tmp_path):
    drawing = tmp_path / "icon.svg"
    drawing.write_text(
        '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">'
        '<path d="M1 1H5" stroke="black"/></svg>'
    )
    (tmp_path / "link.svg").symlink_to(drawing)
    before = drawing.read_bytes()
    with pelmorph.open(drawing) as doc:
        for target in (drawing, tmp_path / "link.svg"):
            with pytest.raises(pelmorph.DocumentError, match="is what is being read"):
                doc.save(target)
        assert drawing.read_bytes() == before
        doc.save(tmp_path / "icon.json")
        assert not doc.imported
    with pelmorph.open(tmp_path / "icon.json") as saved:
        assert len(saved.symbols()) == 1


@pytest.mark.skipif(not KICAD_LIBRARY.exists(), reason="Debian's kicad-symbols is not installed")
def test_a_kicad_library_opens_through_the_import_table(tmp_path):
    with pelmorph.open(KICAD_LIBRARY, symbols=["R"]) as library:
        assert library.imported and library.notes
        (resistor,) = library.symbols()
        assert isinstance(resistor, pelmorph.LibrarySymbol) and resistor.id == "R"
        shapes = resistor.set.main.shapes()
        assert any(isinstance(s, pelmorph.Pin) for s in shapes)
        with pytest.raises(ValueError, match="imported"):
            library.save()
        library.save(tmp_path / "r.json")
        assert not library.imported and library.name == str(tmp_path / "r.json")
    run_tool("import", KICAD_LIBRARY, "--symbol", "R", "-o", tmp_path / "tool.json")
    assert (tmp_path / "r.json").read_bytes() == (tmp_path / "tool.json").read_bytes()


def test_an_svg_drawing_opens_through_the_import_table(tmp_path):
    drawing = tmp_path / "mark.svg"
    drawing.write_text(
        '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">'
        '<rect x="2" y="4" width="20" height="10" rx="2"/><circle cx="12" cy="18" r="3"/></svg>'
    )
    with pelmorph.open(drawing) as document:
        kinds = sorted(type(s).__name__ for s in document.features() if isinstance(s, pelmorph.Shape))
        assert kinds == ["ArcCircle", "Rectangle"]
        document.save(tmp_path / "python.json")
    run_tool("import", drawing, "-o", tmp_path / "tool.json")
    assert (tmp_path / "python.json").read_bytes() == (tmp_path / "tool.json").read_bytes()


def test_a_new_document_takes_symbols_and_shapes(tmp_path):
    with pelmorph.new() as document:
        assert repr(document) == "<Document '<new>' 0 symbols, 0 features>"
        with pytest.raises(pelmorph.DocumentError, match="add one"):
            document.save(tmp_path / "empty.json")
        assert not (tmp_path / "empty.json").exists()
        with pytest.raises(ValueError, match="saved to a path"):
            document.save()
        symbol = document.add_symbol("lamp", complementary=[""])
        assert isinstance(symbol, pelmorph.Symbol) and symbol.set.main.id == "lamp.main"
        document.add_arc_circle(symbol.set.main, 0, 0, 5, 0, 360, filled=True, id="glass")
        document.save(tmp_path / "lamp.json")
    with pelmorph.open(tmp_path / "lamp.json") as again:
        assert again["glass"].radius == 5 and again["glass"].filled
        assert [s.id for s in again.symbols()] == ["lamp"]


def tool_error(*arguments):
    result = run_tool(*arguments, check=False)
    assert result.returncode == 2, result.stderr
    return result.stderr.strip().removeprefix("pelmorph: error: ")


def test_a_save_is_the_tools_with_its_refusals(valve, tmp_path):
    target = tmp_path / "out.json"
    target.write_text("old")
    target.chmod(0o444)
    script = tmp_path / "nothing.txt"
    script.write_text("")
    with pytest.raises(pelmorph.DocumentError) as refused:
        valve.save(target)
    # The tool's words, with its option as Python gives it.
    said = tool_error("run", VALVE, script, "-o", target)
    assert "pass --force" in said
    assert str(refused.value) == said.replace("pass --force", "pass force=True")
    assert refused.value.file == str(target) and refused.value.problem
    assert target.read_text() == "old"
    valve["body"].width = 44
    valve.save(target, force=True)
    assert stat.S_IMODE(target.stat().st_mode) == 0o444
    assert json.loads(target.read_text())["symbols"][0]["name"] == "valve"

    link = tmp_path / "link.json"
    link.symlink_to(target.name)
    valve.save(link, force=True)
    assert link.is_symlink() and os.readlink(link) == target.name

    missing = tmp_path / "no" / "such" / "folder.json"
    with pytest.raises(pelmorph.DocumentError) as refused:
        valve.save(missing)
    assert str(refused.value) == tool_error("run", VALVE, script, "-o", missing)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["link.json", "nothing.txt", "out.json"]


def test_a_document_saved_without_a_path_goes_back_to_its_file(tmp_path):
    path = tmp_path / "valve.json"
    path.write_bytes(VALVE.read_bytes())
    with pelmorph.open(path) as document:
        document["body"].corner_radius = 6
        document.save()
    with pelmorph.open(path) as again:
        assert again["body"].corner_radius == 6


@pytest.mark.parametrize("name", ["valve.svg", "valve.png"])
def test_a_drawing_is_the_tools(valve, tmp_path, name):
    valve.render(tmp_path / name, boxes=True, view=True)
    run_tool("render", VALVE, "-o", tmp_path / ("tool-" + name), "--boxes", "--view")
    assert (tmp_path / name).read_bytes() == (tmp_path / ("tool-" + name)).read_bytes()
    with pytest.raises(ValueError, match="no picture format"):
        valve.render(tmp_path / "valve.gif")


# Each bad input with what the tool says of it: `validate` reads a symbol
# document, `import` another format.
@pytest.mark.parametrize(
    "content, place, problem, command",
    [
        ('{"format": "pelmorph-document", "version": 1,', "1:", "syntax error", "validate"),
        ('{"format": "pelmorph-document", "version": 1, "symbols": [{"name": 1}]}',
         "/symbols/0/name", "expected a string", "validate"),
        ('{"format": "pelmorph-document", "version": 2, "symbols": []}', "/version", "",
         "validate"),
        ("(kicad_symbol_lib (version 20211014) (symbol", "1:45", "the file ends inside",
         "import"),
        ("", "", "", "validate"),
    ],
)  # fmt: skip
def test_a_bad_document_names_its_file_place_and_problem(
    tmp_path, content, place, problem, command
):
    path = tmp_path / "bad.json"
    path.write_text(content)
    with pytest.raises(pelmorph.DocumentError) as error:
        pelmorph.open(path)
    assert error.value.file == str(path)
    assert error.value.place.startswith(place) and problem in error.value.problem
    assert str(error.value) == tool_error(command, path, *(["-o", "-"] if command == "import" else []))


def test_a_file_that_cannot_be_read_is_a_document_error(tmp_path):
    for path, command in ((tmp_path / "missing.json", "validate"), (tmp_path, "import")):
        with pytest.raises(pelmorph.DocumentError) as error:
            pelmorph.open(path)
        assert str(error.value) == tool_error(command, path)


def test_the_readme_script_rounds_every_rectangle(tmp_path):
    (tmp_path / "valve.json").write_bytes(VALVE.read_bytes())
    script = ROOT / "samples" / "round_corners.py"
    package = pathlib.Path(pelmorph.__file__).parents[1]  # as imported here
    environment = dict(os.environ, PYTHONPATH=str(package))
    result = subprocess.run(
        [sys.executable, script], cwd=tmp_path, env=environment, capture_output=True, text=True,
        check=True,
    )
    readme = (ROOT / "README.md").read_text()
    assert script.read_text() in readme and result.stdout in readme, "the README shows them"
    with pelmorph.open(tmp_path / "valve.json") as saved:
        for rectangle in (f for f in saved if isinstance(f, pelmorph.Rectangle)):
            assert rectangle.corner_radius == min(rectangle.width, rectangle.height) / 4
