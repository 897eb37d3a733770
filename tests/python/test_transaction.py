"""`with doc.transaction():` as one undo step, taken back by an exception;
undo and redo around it."""

import pytest

import pelmorph
from pelmorph.geometry import Point, Steps


def state(document):
    return [(f.id, type(f).__name__, f.attributes) for f in document.features()]


def test_a_transaction_is_one_undo_step(valve):
    before = state(valve)
    with valve.transaction():
        valve["body"].position = (5, 6)
        valve["body"].angle = 30
        valve["body"].corner_radius = 2
        made = valve.add_rectangle("valve.main", 0, 40, 8, 4, id="tag")
    after = state(valve)
    assert valve.undo() == Steps(0, 1)
    assert state(valve) == before and not made.in_document
    assert valve.redo() == Steps(1, 0)
    assert state(valve) == after and made.in_document
    assert valve["body"].position == Point(5, 6)


def test_an_exception_takes_the_step_back(valve):
    valve["body"].position = (1, 1)
    before = state(valve)
    with pytest.raises(KeyError):
        with valve.transaction():
            valve["body"].position = (7, 8)
            made = valve.add_point("valve.main", 1, 2, id="spot")
            valve.delete("outline")
            raise KeyError("stop")
    assert state(valve) == before
    assert not made.in_document and "outline" in valve
    assert valve.undo() == Steps(0, 2)  # the step before the transaction, undone
    assert valve["body"].position == Point(0, 0)


def test_a_refusal_caught_inside_keeps_the_rest(valve):
    with valve.transaction():
        valve["body"].height = 20
        with pytest.raises(pelmorph.RefusedError):
            valve["body"].width = 1
    assert (valve["body"].width, valve["body"].height) == (40, 20)
    valve.undo()
    assert valve["body"].height == 24


def test_a_refusal_leaving_the_transaction_takes_it_back(valve):
    with pytest.raises(pelmorph.ModuleError):
        with valve.transaction():
            valve["wheel"].radius = 9
            valve["body"].corner_radius = 100
    assert valve["wheel"].radius == 6
    assert valve.undo() == Steps(0, 1)  # nothing of it left to undo


def test_what_a_transaction_refuses(valve):
    with valve.transaction():
        with pytest.raises(RuntimeError, match="do not nest"):
            with valve.transaction():
                pass
        with pytest.raises(RuntimeError, match="inside a transaction"):
            valve.undo()
        valve["body"].width = 50
    transaction = valve.transaction()
    with transaction:
        pass
    with pytest.raises(RuntimeError, match="entered once"):
        with transaction:
            pass
    assert valve["body"].width == 50


def test_closing_inside_a_transaction_ends_it(valve):
    with pytest.raises(pelmorph.ClosedError):
        with valve.transaction():
            valve["body"].width = 50
            valve.close()
            valve["body"].width = 60
    assert valve.closed
