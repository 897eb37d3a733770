"""Writes pelmorph/__init__.pyi: the stubs of the template, with a stub for
each method the rows of the tool's command table give Document, read from
the built module (pelmorph.commands()).

    python3 write_stubs.py TEMPLATE OUTPUT     (with the built pelmorph importable)
"""

import sys

import pelmorph

MARKER = "    # @COMMANDS@"

_TYPES = {
    "feature": "FeatureLike",
    "number": "float",
    "length": "float",
    "angle": "AngleLike",
    "choice": "str",
    "text": "str",
    "flag": "bool",
}


def _annotation(parameter):
    kind = _TYPES[parameter["kind"]]
    if parameter["kind"] == "flag" or parameter["most"] == 1:
        return kind
    if parameter["kind"] == "feature":
        return f"Union[{kind}, Sequence[{kind}]]"
    if parameter["step"] == 2 or parameter["least"] == 2:
        return "Sequence[Union[float, PointLike]]"
    return f"Sequence[{kind}]"


def _returns(row):
    """What the method gives back, where its row says it plainly."""
    if row["effect"] == "history":
        return "Steps"
    if row["effect"] == "make" and row["alias"]:
        return pelmorph._pelmorph._feature_classes().get(row["alias"], pelmorph.Feature).__name__
    if row["command"] == "box":
        return "Box"
    if row["command"] == "matrix-in-view":
        return "Matrix"
    return "Any"


def stub(row):
    positional, keywords = ["self"], []
    for p in row["parameters"]:
        annotation = _annotation(p)
        name = p["python_name"]
        if p["option"]:
            if p["kind"] == "flag":
                keywords.append(f"{name}: bool = False")
            else:
                keywords.append(f"{name}: Optional[{annotation}] = None")
        elif p["least"] == 0:
            positional.append(f"{name}: Optional[{annotation}] = None")
        else:
            positional.append(f"{name}: {annotation}")
    parameters = positional + (["*"] + keywords if keywords else [])
    summary = row["summary"].replace('"', "'")
    return (
        f"    def {row['method']}({', '.join(parameters)}) -> {_returns(row)}:\n"
        f'        """{summary[:1].upper() + summary[1:]} ({row["usage"]})."""\n'
    )


def main(template, output):
    with open(template, encoding="utf-8") as source:
        text = source.read()
    if MARKER not in text:
        sys.exit(f"{template}: no line {MARKER.strip()!r}")
    methods = "".join(stub(row) for row in pelmorph.commands())
    with open(output, "w", encoding="utf-8") as target:
        target.write(text.replace(MARKER + "\n", methods))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
