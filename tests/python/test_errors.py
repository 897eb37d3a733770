"""What the module refuses and fails, as Python errors carrying its result
code, its reason and its reports; and a module that cannot be loaded."""

import os
import subprocess
import sys
import warnings

import pytest

import pelmorph

from conftest import VALVE

E_FAIL = -0x7FFFBFFB  # 0x80004005
E_UNEXPECTED = -0x7FFF0001  # 0x8000FFFF


@pytest.mark.parametrize(
    "change, error, code, reason",
    [
        (lambda d: setattr(d["body"], "width", 5), pelmorph.RefusedError, 1,
         "refused: a width of 5 is below twice the corner radius 4"),
        (lambda d: setattr(d["body"], "height", 7.5), pelmorph.RefusedError, 1,
         "refused: a height of 7.5 is below twice the corner radius 4"),
        (lambda d: setattr(d["body"], "corner_radius", 13), pelmorph.ModuleError, E_UNEXPECTED,
         "refused: a corner radius of 13 is more than half the smaller side (width 40, height 24)"),
        (lambda d: setattr(d["body"], "corner_radius", -1), pelmorph.ModuleError, E_UNEXPECTED,
         "refused: a corner radius cannot be negative"),
        (lambda d: d.width("port", 3), pelmorph.ModuleError, E_FAIL,
         "refused: a point has no width"),
        (lambda d: d.fill("port"), pelmorph.ModuleError, E_FAIL, "refused: a point cannot be filled"),
    ],
)  # fmt: skip
def test_a_refusal_or_failure_carries_code_reason_and_reports(valve, change, error, code, reason):
    before = [(f.id, f.attributes) for f in valve.features()]
    with pytest.raises(error) as raised:
        change(valve)
    assert (raised.value.code, raised.value.reason) == (code, reason)
    assert raised.value.result in ("S_FALSE", "E_FAIL", "E_UNEXPECTED")
    assert str(raised.value).endswith(f"{raised.value.result}: {reason}")
    if code == E_UNEXPECTED:
        assert raised.value.reports and "VOREDifRectangle.cpp" in raised.value.reports[0]
    assert [(f.id, f.attributes) for f in valve.features()] == before
    assert isinstance(raised.value, pelmorph.Error)


def test_nothing_to_do_is_no_error(valve):
    valve["body"].filled = False
    assert valve["body"].filled is False
    assert valve.undo() == pelmorph.Steps(0, 0)  # nothing was changed, nothing kept


def test_a_report_of_a_call_that_succeeded_is_a_warning(valve):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        valve.box_representation("valve.main")
    assert caught and all(issubclass(w.category, pelmorph.ModuleWarning) for w in caught)
    assert "VORDifShapeServices.cpp" in str(caught[0].message)


def test_a_point_says_it_has_no_size(valve):
    with pytest.raises(AttributeError, match="port: a point has no width"):
        valve["port"].width


def import_with_module(module_file):
    environment = dict(os.environ, PELMORPH_MODULE=str(module_file))
    return subprocess.run(
        [sys.executable, "-c", "import pelmorph"], capture_output=True, text=True, env=environment
    )


def test_a_module_that_cannot_be_loaded_stops_the_import_with_its_reason(tmp_path):
    for module_file, problem in (
        (tmp_path / "missing.so.0", "missing.so.0"),
        (VALVE, "sample-symbol.pelmorph.json"),
    ):
        result = import_with_module(module_file)
        assert result.returncode != 0
        assert "ImportError: pelmorph: " in result.stderr and problem in result.stderr


def test_a_truncated_module_is_refused_at_import(tmp_path):
    module_file = tmp_path / "libVORPelmorph.so.0"
    module_file.write_bytes(open(pelmorph.module_path, "rb").read()[:4096])
    result = import_with_module(module_file)
    assert result.returncode != 0 and "ImportError: pelmorph: " in result.stderr
    assert "Traceback" in result.stderr and "Segmentation" not in result.stderr
