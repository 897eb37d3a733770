"""The command table from Python: the sample scripts replayed through the
Document methods, every result compared with `pelmorph run --json` on the
same document, and the saved documents compared byte for byte; then how a
method takes its arguments."""

import inspect
import shutil
import warnings

import pytest

import pelmorph
from pelmorph.geometry import Box, Matrix, Point, Steps

from conftest import PANEL, ROOT, SAMPLES, VALVE, run_json, run_tool

BULB = ROOT / "tests" / "svg" / "node_modules" / "@tabler" / "icons" / "icons" / "outline" / "bulb.svg"

# The document each sample script is written for.
SCRIPTS = {
    "valve-edits.txt": VALVE,
    "valve-rework.txt": VALVE,
    "panel-rework.txt": PANEL,
    "bulb-lit.txt": BULB,
}


def test_every_sample_script_is_replayed():
    assert sorted(p.name for p in SAMPLES.glob("*.txt")) == sorted(SCRIPTS)


def expected_value(values):
    """What a method returns for the values `run --json` gives."""
    if not values:
        return None
    corners = [f"corner {i}" for i in range(1, 5)]
    if list(values) == corners:
        xs = [values[c][0] for c in corners]
        ys = [values[c][1] for c in corners]
        return Box(min(xs), min(ys), max(xs), max(ys))
    converted = {name.replace(" ", "_"): expected_one(name, v) for name, v in values.items()}
    return converted.popitem()[1] if len(converted) == 1 else converted


def expected_one(name, value):
    if name in ("id", "from", "main"):
        return value  # compared by id
    if name in ("ids", "complementary"):
        return list(value)
    if name == "centre":
        return Point(*value)
    if name == "matrix":
        return Matrix(*value)
    if name == "steps":
        return Steps(value["undo"], value["redo"])
    if isinstance(value, dict) and "xMin" in value:
        return Box(value["xMin"], value["yMin"], value["xMax"], value["yMax"])
    return value


def as_ids(value):
    """Feature objects by their ids, for comparison."""
    if isinstance(value, pelmorph.Feature):
        return value.id
    if isinstance(value, list):
        return [as_ids(v) for v in value]
    if isinstance(value, dict):
        return {k: as_ids(v) for k, v in value.items()}
    return value


def replay(document, script_text):
    """Each line's method called, as what it returned or raised."""
    outcomes = []
    for line, text, method, args, kwargs in pelmorph.parse_script(script_text):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            try:
                outcome = ("returned", as_ids(getattr(document, method)(*args, **kwargs)))
            except (pelmorph.Error, ValueError, TypeError) as error:
                outcome = ("raised", error)
        reports = [str(w.message).split(": the module reported: ", 1)[1] for w in caught]
        outcomes.append((line, text, outcome, reports))
    return outcomes


@pytest.mark.parametrize("script", sorted(SCRIPTS))
def test_a_sample_script_from_python_gives_what_run_gives(script, tmp_path):
    source = SCRIPTS[script]
    if not source.exists():
        pytest.skip(f"{source} is not there: `npm ci` in tests/svg brings it")
    document_path = tmp_path / "document.json"
    if source.suffix == ".svg":
        run_tool("import", source, "-o", document_path)
    else:
        shutil.copy(source, document_path)
    script_path = SAMPLES / script
    tool_lines = run_json(document_path, script_path)
    run_tool("run", document_path, script_path, "-o", tmp_path / "tool.json")

    with pelmorph.open(document_path) as document:
        outcomes = replay(document, script_path.read_text())
        document.save(tmp_path / "python.json")

    assert [o[0] for o in outcomes] == [t["line"] for t in tool_lines]
    for (line, text, (kind, value), reports), tool in zip(outcomes, tool_lines):
        where = f"{script}:{line}: {text}"
        assert text == tool["command"], where
        failed = tool["result"] == "not run" or tool.get("code", 0) < 0
        refused = tool.get("code") == 1 and not tool.get("reason", "").startswith("nothing to ")
        if tool["result"] == "not run":
            assert kind == "raised" and type(value) is ValueError, where
            assert str(value).endswith(": " + tool["reason"]), where
        elif failed or refused:
            assert kind == "raised", where
            assert isinstance(value, pelmorph.RefusedError if refused else pelmorph.ModuleError), where
            assert (value.code, value.result, value.reason) == (
                tool["code"],
                tool["result"],
                tool.get("reason", ""),
            ), where
            assert value.reports == tool["reports"], where
        else:
            assert kind == "returned", f"{where}: {value!r}"
            assert value == expected_value(tool["values"]), where
            assert reports == tool["reports"], where
    assert (tmp_path / "python.json").read_bytes() == (tmp_path / "tool.json").read_bytes()


def test_every_row_is_a_method_with_its_parameters():
    rows = pelmorph.commands()
    assert len({row["method"] for row in rows}) == len(rows), "two rows give one name"
    for row in rows:
        method = getattr(pelmorph.Document, row["method"])
        parameters = list(inspect.signature(method).parameters.values())[1:]
        assert [p.name for p in parameters] == [p["python_name"] for p in row["parameters"]]
        for p, described in zip(parameters, row["parameters"]):
            keyword_only = p.kind is inspect.Parameter.KEYWORD_ONLY
            assert keyword_only == described["option"], (row["method"], p.name)
        assert row["usage"] in method.__doc__


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda d: d.width("body"), TypeError, "missing a required argument: 'width'"),
        (lambda d: d.width("body", 1, 2), TypeError, "too many positional arguments"),
        (lambda d: d.width("body", "wide"), TypeError, "width must be a number, not str"),
        (lambda d: d.width("body", True), TypeError, "width must be a number, not bool"),
        (lambda d: d.width(3, 1), TypeError, "shape must be a feature or its id, not int"),
        (lambda d: d.add_point("valve.main", 1, 2, name="p"), TypeError, "unexpected keyword"),
        (lambda d: d.add_rectangle("valve.main", 0, 0, 4, 4, filled=1), TypeError, "True or False"),
        (lambda d: d.add_polyline("valve.main", [0, 0, 1]), ValueError, "pairs"),
        (lambda d: d.mirror(["body"], "z"), ValueError, "must be one of x|y"),
        (lambda d: d.width("body", float("nan")), ValueError, "finite"),
        (lambda d: d.angle("body", "12 o'clock"), ValueError, "not an angle"),
        (lambda d: d.width("nothing", 4), ValueError, 'no feature has the id "nothing"'),
        (lambda d: d.width("valve.main", 4), ValueError, "width needs a 2D shape"),
        (lambda d: d.box("port"), ValueError, "a point has no box"),
        (lambda d: d.add_text("valve.main", "a\0b", 0, 0), ValueError, "a NUL character in text"),
        (lambda d: d.add_text("valve.main", "\udcff", 0, 0), ValueError, "form (a lone surrogate) in text"),
        (lambda d: d.delete("body\0x"), ValueError, "a NUL character in features"),
        (lambda d: d.angle("body", "9\udcffdeg"), ValueError, "no UTF-8 form"),
    ],
)
def test_a_call_that_does_not_fit_its_command_is_a_python_error(valve, call, error, message):
    before = valve["body"].width
    with pytest.raises(error) as raised:
        call(valve)
    assert message in str(raised.value)
    assert valve["body"].width == before


def test_arguments_take_feature_objects_pairs_and_angles_with_units(valve):
    representation = valve["valve.main"]
    polyline = valve.add_polyline(representation, [(0, 0), pelmorph.geometry.Point(10, 0), (10, 5)])
    assert isinstance(polyline, pelmorph.Polyline)
    assert polyline.vertices == valve.add_polyline(representation, [0, 0, 10, 0, 10, 5]).vertices
    valve.angle(polyline, "0.5rad")
    assert polyline.angle == pytest.approx(28.64788975654116)
    assert valve.delete([polyline]) == [polyline.id]
    with pelmorph.open(VALVE) as other:
        with pytest.raises(ValueError, match="a feature of another document"):
            valve.width(other["body"], 3)


def test_results_are_values_and_feature_objects(valve):
    body = valve["body"]
    assert valve.box(body) == body.box() == Box(-20, -12, 20, 12)
    assert valve.box_list(["body", "wheel"]) == Box(-20, -12, 20, 36)
    boxes = valve.box_representation("valve.simple")
    assert boxes == {"limits": Box(-20, -12, 20, 12), "with_origin": Box(-20, -12, 20, 12)}
    assert valve.matrix_in_view(body) == body.matrix_in_view() == Matrix(1, 0, 0, 1, 110, 45)
    made = valve.duplicate([body, "wheel"], offset=(1, 2))
    assert [type(f) for f in made] == [pelmorph.Rectangle, pelmorph.ArcCircle]
    assert made[0].position == Point(1, 2)
    assert valve.undo() == Steps(0, 1)
    assert valve.fill(body) is None
    assert valve.fill(body) is None  # nothing to do: not refused
    clone = valve.add_symbol("spare", current=-1).set
    assert valve.clone_representations("valve", clone) == {
        "main": clone.main,
        "complementary": clone.complementary,
    }
