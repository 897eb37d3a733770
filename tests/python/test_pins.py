"""Pins from Python: made by add_pin, their fields read and set (each set
one undo step, through the command `pin`), their connection point moved with
them, and what is not a KiCad name refused as the tool refuses it."""

import pytest

import pelmorph
from pelmorph.geometry import Point


def test_a_pin_is_made_set_and_moved_as_the_tool_does_it(valve):
    pin = valve.add_pin("valve.main", 10, 0, 2.5, 180, number="1", name="IN", type="input")
    assert isinstance(pin, pelmorph.Pin) and isinstance(pin, pelmorph.Line)
    assert (pin.number, pin.name, pin.electrical_type, pin.style, pin.hidden) == (
        "1",
        "IN",
        "input",
        "line",
        False,
    )
    assert repr(pin) == "<Pin 'pin-1' '1' 'IN' input, 2 vertices at (8.75, 0)>"
    point = pin.connection
    assert isinstance(point, pelmorph.Point) and point.id == "pin-1.end"
    assert point.position == Point(10, 0)

    # Each field one step; undo takes the last back alone.
    pin.number = "7"
    pin.style = "inverted_clock"
    pin.hidden = True
    assert (pin.number, pin.style, pin.hidden) == ("7", "inverted_clock", True)
    valve.undo()
    assert (pin.number, pin.style, pin.hidden) == ("7", "inverted_clock", False)
    valve.pin(pin, name="CLK", shown=True)
    assert pin.name == "CLK"

    # The point goes where the line starts, whatever moves the line.
    pin.position = (0, 0)
    assert point.position == Point(1.25, 0)
    valve.mirror([pin], "x")
    assert point.position == Point(-1.25, 0)
    assert pin.vertices == [Point(-1.25, 0), Point(1.25, 0)]
    (copy,) = valve.duplicate(pin, offset=(0, 5))
    assert copy.connection.id == copy.id + ".end"
    assert copy.connection.position == Point(-1.25, 5)
    with valve.transaction():
        valve.turn([pin], 90)
        pin.vertices = [(0, 0), (0, -2)]
    assert point.position.x == pytest.approx(0)
    assert point.position.y == pytest.approx(0)
    valve.undo()
    assert point.position == Point(-1.25, 0)


def test_what_kicad_does_not_name_is_refused_with_the_nearest_names(valve):
    pin = valve.add_pin("valve.main", 0, 0, 2.54, 90)
    nearest = r'must be one of input\|output\|.*; did you mean "output"\?$'
    with pytest.raises(ValueError, match=nearest):
        pin.electrical_type = "outptu"
    with pytest.raises(ValueError, match='did you mean "clock"'):
        valve.add_pin("valve.main", 0, 0, 1, 0, style="clok")
    with pytest.raises(TypeError, match="hidden must be True or False"):
        pin.hidden = "yes"
    with pytest.raises(ValueError, match="pin needs a pin"):
        valve.pin("body", number="2")
    with pytest.raises(ValueError, match="length is 0 or more, not -1"):
        valve.add_pin("valve.main", 0, 0, -1, 0)
    assert (pin.electrical_type, pin.style) == ("passive", "line")
