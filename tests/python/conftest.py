"""What the tests of the Python module share: the samples, the tool (to
compare with), and the check that closes every test: the runtime's
live-component count is back where it was."""

import gc
import json
import os
import pathlib
import subprocess

import pytest

import pelmorph

ROOT = pathlib.Path(__file__).resolve().parents[2]
SAMPLES = ROOT / "samples"
TOOL = os.environ.get("PELMORPH_TOOL", str(ROOT / "build" / "default" / "bin" / "pelmorph"))
VALVE = SAMPLES / "sample-symbol.pelmorph.json"
PANEL = SAMPLES / "grouped-symbol.pelmorph.json"


def live_components():
    gc.collect()
    return pelmorph._pelmorph._live_components()


@pytest.fixture(autouse=True)
def no_component_left():
    start = live_components()
    yield
    assert live_components() == start, "components left alive after the test"


@pytest.fixture
def valve():
    with pelmorph.open(VALVE) as document:
        yield document


@pytest.fixture
def panel():
    with pelmorph.open(PANEL) as document:
        yield document


def run_tool(*arguments, check=True):
    """The tool's run, as a CompletedProcess (text)."""
    result = subprocess.run(
        [TOOL, *map(str, arguments)], capture_output=True, text=True, env=_tool_environment()
    )
    if check and result.returncode not in (0, 1):
        raise AssertionError(f"pelmorph {' '.join(map(str, arguments))}: {result.stderr}")
    return result


def run_json(document, script):
    """`pelmorph run DOC SCRIPT --json`: one dict a line."""
    out = run_tool("run", document, script, "--json").stdout
    return [json.loads(line) for line in out.splitlines()]


def _tool_environment():
    # The tool is no Python program: it gets no preloaded sanitizer runtime
    # of the interpreter's (it links its own).
    environment = dict(os.environ)
    environment.pop("LD_PRELOAD", None)
    return environment
