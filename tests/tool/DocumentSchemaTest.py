"""The document schema and the tool agree: every document the tool accepts
or saves is valid under the schema, and each fault of structure the tool
refuses, the schema refuses too.

Run by ctest with PELMORPH_TOOL, PELMORPH_SCHEMA and PELMORPH_SAMPLES set.
"""
import copy
import json
import os
import subprocess
import tempfile
import unittest

import jsonschema

TOOL = os.environ["PELMORPH_TOOL"]
SCHEMA = json.load(open(os.environ["PELMORPH_SCHEMA"], encoding="utf-8"))
SAMPLES = os.environ["PELMORPH_SAMPLES"]
VALIDATOR = jsonschema.Draft202012Validator(SCHEMA)

# Every feature type, every kind of attribute (an empty list too), a
# navigation instance and placements.
EVERY_KIND = {
    "format": "pelmorph-document",
    "version": 1.0,
    "symbols": [
        {"name": "", "features": [
            {"id": "set", "type": "DifCompBaseRepresentation",
             "attributes": {"compRepresentation": {"ref": "rep"},
                            "compComplementaryRepresentation": [{"ref": "other"}],
                            "currentRepresentation": {"ref": "other"}}},
            {"id": "rep", "type": "DifRepresentation",
             "attributes": {"geometries": [{"ref": "r"}, {"ref": "r"}, {"ref": "pl"}, {"ref": "ln"},
                                           {"ref": "pt"}, {"ref": "ac"}, {"ref": "ae"}],
                            "text": [{"ref": "t"}], "pictures": [{"ref": "pic"}]}},
            {"id": "other", "type": "DifComplementaryRepresentation",
             "attributes": {"geometries": []}},
            {"id": "r", "type": "DifRectangle",
             "attributes": {"position": [1, -2.5], "width": 4, "height": 2, "angle": 30, "fill": True},
             "parameters": {"cornerRadius": 0.5}},
            {"id": "pl", "type": "DifPolyline", "vertices": [[-1, 0], [0, 1], [1, 0]]},
            {"id": "ln", "type": "DifLine", "vertices": []},
            {"id": "pt", "type": "DifPoint", "attributes": {"position": [0, 0]}},
            {"id": "ac", "type": "DifArcCircle", "attributes": {"startAngle": 0, "endAngle": 3},
             "parameters": {"radius": 0.5}},
            {"id": "ae", "type": "DifArcEllipse", "parameters": {"xRadius": 0.5, "yRadius": 0.25}},
            {"id": "t", "type": "DifText", "attributes": {"text": "a \"quoted\" #text", "position": [3, 4]}},
            {"id": "pic", "type": "DifPicture", "attributes": {"source": "logo.png", "width": 6}},
            {"id": "box", "type": "DifSymbolContainer",
             "attributes": {"components": [{"ref": "g"}], "representations": {"ref": "set"}}},
            {"id": "g", "type": "DifGroup", "attributes": {"members": []}},
            {"id": "sr", "type": "DifSymbolReference", "attributes": {"components": []}},
        ]},
        {"name": "second", "features": []},
    ],
    "grid": {"spacing": 1.27},
    "view": {"scale": 0.5, "top": {"name": "sheet", "shows": [], "children": [
        {"name": "frame", "placement": [0, -1, 1, 0, 10, 5], "navigation": {"location": [1, 2]},
         "shows": [{"feature": {"ref": "box"}, "placement": [1, 0, 0, 1, 2, 3]}], "children": []}]}},
}


def changed(document, change):
    document = copy.deepcopy(document)
    change(document)
    return document


def first_feature(document):
    return document["symbols"][0]["features"][3]  # "r", the rectangle


class DocumentSchemaTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def run_tool(self, *arguments, text=None):
        return subprocess.run([TOOL, *arguments], input=text, capture_output=True, text=True,
                              cwd=self.folder.name)

    def assert_schema_accepts(self, document, label):
        errors = [error.message for error in VALIDATOR.iter_errors(document)]
        self.assertEqual(errors, [], label)

    def test_what_the_tool_accepts_and_saves_the_schema_accepts(self):
        documents = {"every kind": EVERY_KIND}
        for name in ("sample-symbol.pelmorph.json", "grouped-symbol.pelmorph.json"):
            with open(os.path.join(SAMPLES, name), encoding="utf-8") as sample:
                documents[name] = json.load(sample)
        script = os.path.join(self.folder.name, "script.txt")
        with open(script, "w", encoding="utf-8") as out:
            out.write("")
        for label, document in documents.items():
            with self.subTest(label):
                text = json.dumps(document)
                checked = self.run_tool("validate", "-", text=text)
                self.assertEqual(checked.returncode, 0, checked.stderr)
                self.assert_schema_accepts(document, label)
                saved = self.run_tool("run", "-", script, "-o", "-", text=text)
                self.assertEqual(saved.returncode, 0, saved.stderr)
                self.assert_schema_accepts(json.loads(saved.stdout), label + ", saved")

    def test_what_import_makes_the_schema_accepts(self):
        # Every item of a KiCad library and every type import makes.
        library = """(kicad_symbol_lib (version 20220914) (generator test)
  (symbol "Amp" (power) (pin_numbers hide) (pin_names (offset 0.254) hide) (in_bom yes) (on_board no)
    (property "Reference" "U" (id 0) (at 0 6 90) (effects (font (size 1.27 1) bold) (justify left) hide))
    (symbol "Amp_0_1"
      (rectangle (start -5 5) (end 5 -5) (stroke (width 0.254) (type dash) (color 1 2 3 1))
        (fill (type color) (color 4 5 6 0.5)))
      (polyline (pts (xy 0 0) (xy 1 1) (xy 2 0)) (fill (type outline)))
      (circle (center 0 0) (radius 1))
      (arc (start 1 0) (mid 0 1) (end -1 0))
      (arc (start 1 0) (end 0 1) (radius (at 0 0) (length 1) (angles 0 90)))
      (bezier (pts (xy 0 0) (xy 1 2) (xy 3 2) (xy 4 0)))
      (text "+" (at 1 2 900) (effects (font (face "KiCad Font") (size 2 2) (thickness 0.3) italic)))
      (text_box "note" (at 1 5 0) (size 4 2) (effects (font (size 1 1))))
    )
    (symbol "Amp_1_2" (unit_name "A")
      (pin input inverted (at -7.62 2.54 0) (length 2.54) hide (name "+") (number "3")
        (alternate "X" output clock))
    )
  )
  (symbol "Buf" (extends "Amp"))
)
"""
        path = os.path.join(self.folder.name, "amp.kicad_sym")
        with open(path, "w", encoding="utf-8") as out:
            out.write(library)
        imported = self.run_tool("import", path, "--curves=polyline")
        self.assertEqual(imported.returncode, 0, imported.stderr)
        document = json.loads(imported.stdout)
        self.assert_schema_accepts(document, "imported")
        types = {feature["type"] for symbol in document["symbols"] for feature in symbol["features"]}
        for made in ("DifLibrarySymbol", "DifSymbolText", "DifProperty", "DifTextBox", "DifPin",
                     "DifPinAlternate", "DifGraphicStyle", "DifPoint", "DifArcCircle"):
            self.assertIn(made, types)
        checked = self.run_tool("validate", "-", text=imported.stdout)
        self.assertEqual(checked.returncode, 0, checked.stderr)

    def test_faults_of_structure_are_refused_by_both(self):
        faults = [
            ("an unknown member", lambda d: d.__setitem__("extra", 1)),
            ("no symbols", lambda d: d.__setitem__("symbols", [])),
            ("another version", lambda d: d.__setitem__("version", 2)),
            ("a feature without a type", lambda d: first_feature(d).pop("type")),
            ("an empty id", lambda d: first_feature(d).__setitem__("id", "")),
            ("an id that is a number", lambda d: first_feature(d).__setitem__("id", 3)),
            ("an id holding U+0000", lambda d: first_feature(d).__setitem__("id", "r\u0000x")),
            ("a reference holding U+0000", lambda d: d["symbols"][0]["features"][0][
                "attributes"]["compRepresentation"].__setitem__("ref", "rep\u0000")),
            ("a text holding U+0000", lambda d: d["symbols"][0]["features"][9][
                "attributes"].__setitem__("text", "a\u0000b")),
            ("a node name holding U+0000", lambda d: d["view"]["top"]["children"][0].__setitem__(
                "name", "fr\u0000ame")),
            ("attributes as a list", lambda d: first_feature(d).__setitem__("attributes", [])),
            ("a parameter that is text", lambda d: first_feature(d)["parameters"].__setitem__(
                "cornerRadius", "1")),
            ("an attribute that is null", lambda d: first_feature(d)["attributes"].__setitem__(
                "width", None)),
            ("a list of numbers and references", lambda d: first_feature(d)["attributes"].__setitem__(
                "position", [1, {"ref": "pt"}])),
            ("a reference with another member", lambda d: d["symbols"][0]["features"][0][
                "attributes"]["compRepresentation"].__setitem__("id", "rep")),
            ("a vertex of three numbers", lambda d: d["symbols"][0]["features"][4].__setitem__(
                "vertices", [[1, 2, 3]])),
            ("a placement of five numbers", lambda d: d["view"]["top"]["children"][0].__setitem__(
                "placement", [1, 0, 0, 1, 0])),
            ("a placement at the top", lambda d: d["view"]["top"].__setitem__(
                "placement", [1, 0, 0, 1, 0, 0])),
            ("a node without a name", lambda d: d["view"]["top"]["children"][0].pop("name")),
            ("a view without a top", lambda d: d["view"].pop("top")),
            ("a scale that is text", lambda d: d["view"].__setitem__("scale", "2")),
            ("a grid of negative spacing", lambda d: d["grid"].__setitem__("spacing", -1)),
            ("a grid as a number", lambda d: d.__setitem__("grid", 2)),
            ("a navigation without a location", lambda d: d["view"]["top"]["children"][0].__setitem__(
                "navigation", {})),
            ("a showing with another member", lambda d: d["view"]["top"]["children"][0]["shows"][0]
                .__setitem__("node", "x")),
        ]
        for label, change in faults:
            with self.subTest(label):
                document = changed(EVERY_KIND, change)
                checked = self.run_tool("validate", "-", text=json.dumps(document))
                self.assertEqual(checked.returncode, 2, checked.stdout)
                self.assertTrue(checked.stderr.startswith("pelmorph: error: standard input: "),
                                checked.stderr)
                self.assertFalse(VALIDATOR.is_valid(document), label)


if __name__ == "__main__":
    unittest.main()
