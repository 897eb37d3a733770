"""Objects that outlive their document, or their place in it: a clear error,
never a crash; and no leak over many documents opened and closed."""

import gc
import os
import subprocess
import sys
import textwrap

import pytest

import pelmorph

from conftest import VALVE, live_components


def test_a_feature_keeps_its_document_open_until_it_goes():
    start = live_components()
    body = pelmorph.open(VALVE)["body"]
    gc.collect()
    assert body.width == 40 and body.document["wheel"].radius == 6
    assert live_components() > start
    del body
    assert live_components() == start


def test_a_closed_document_makes_its_objects_raise(valve):
    body, representation = valve["body"], valve["valve.main"]
    valve.close()
    for use in (
        lambda: body.width,
        lambda: body.box(),
        lambda: setattr(body, "width", 3),
        lambda: representation.shapes(),
        lambda: valve["body"],
        lambda: valve.features(),
        lambda: valve.width("body", 3),
        lambda: valve.save("/nonexistent/x.json"),
        lambda: valve.transaction().__enter__(),
        lambda: len(valve),
    ):
        with pytest.raises(pelmorph.ClosedError, match="is closed"):
            use()
    assert isinstance(pelmorph.ClosedError("x"), ValueError)
    assert repr(body) == "<Rectangle 'body' (closed document)>"
    assert body.id == "body" and not body.in_document and body == body
    valve.close()  # again: nothing


def test_a_feature_out_of_its_document_raises_until_it_is_back(valve):
    wheel = valve["wheel"]
    valve.delete(wheel)
    assert not wheel.in_document and "wheel" not in valve
    for use in (lambda: wheel.radius, lambda: valve.radius(wheel, 3), lambda: wheel.box()):
        with pytest.raises(pelmorph.RemovedError, match="wheel is no longer in its document"):
            use()
    assert repr(wheel) == "<ArcCircle 'wheel' (not in the document)>"
    valve.undo()
    assert wheel.in_document and wheel.radius == 6 and valve["wheel"] == wheel


def test_a_deleted_feature_whose_history_is_gone_is_still_no_crash(valve):
    made = valve.add_point("valve.main", 3, 4, id="spot")
    valve.undo()
    valve["body"].width = 50  # drops the redo step that held the point
    with pytest.raises(pelmorph.RemovedError):
        made.position
    gc.collect()
    with pytest.raises(pelmorph.RemovedError):
        made.position


def test_documents_in_reference_cycles_go_with_the_collector():
    start = live_components()

    class Holder:
        pass

    for _ in range(20):
        holder = Holder()
        holder.document = pelmorph.open(VALVE)
        holder.shapes = holder.document["valve.main"].shapes()
        holder.me = holder
    del holder
    assert live_components() == start


def test_a_collection_during_a_call_may_use_the_document():
    # With a collection at nearly every allocation, a callback that reads and
    # changes the document runs wherever the extension makes a Python
    # object: never while it holds the document's lock (it would wait for
    # itself). Run apart, so that a hang is a failure, not a stuck suite.
    code = textwrap.dedent(
        f"""
        import gc, pelmorph
        document = pelmorph.open({str(VALVE)!r})
        body = document["body"]
        calls = []
        def use(phase, info):
            if phase == "start" and len(calls) < 200:
                calls.append(body.width)
                body.position = (len(calls), 0)
        gc.callbacks.append(use)
        gc.set_threshold(1, 1, 1)
        for _ in range(50):
            document.features(); body.box(); document.box_list(["body", "wheel"])
            document.duplicate(["pipe"]); document.undo()
        gc.callbacks.remove(use)
        assert calls, "no collection ran"
        print(len(calls))
        """
    )
    result = subprocess.run(
        [sys.executable, "-c", code], capture_output=True, text=True, timeout=120
    )
    assert result.returncode == 0, result.stderr
    assert int(result.stdout) > 0


def resident_kib():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


def test_ten_thousand_documents_opened_and_closed_leave_nothing():
    start = live_components()

    def cycle():
        with pelmorph.open(VALVE) as document:
            document["body"].box()
            document["wheel"].radius = 7

    for _ in range(1000):  # the allocator and the caches settle
        cycle()
    gc.collect()
    settled = resident_kib()
    for _ in range(10_000):
        cycle()
    gc.collect()
    grown = resident_kib() - settled
    assert live_components() == start
    # AddressSanitizer keeps freed memory aside (its quarantine) to catch
    # uses after free: the resident size says nothing there.
    if os.environ.get("PELMORPH_SANITIZER") != "address":
        assert grown < 2048, f"resident memory grew by {grown} KiB over 10^4 documents"
