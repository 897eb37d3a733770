"""The methods of pelmorph.Document made from the rows of the tool's command
table: one method a row, named after the row's words ("add rectangle":
add_rectangle, "corner-radius": corner_radius), its parameters those of the
row by place, its options keyword-only. A method checks its arguments as
Python checks a call (TypeError), then runs the row through Document._run,
as `pelmorph run` runs a line.
"""

import inspect

_KINDS = {
    "feature": "a feature, or its id",
    "number": "a number",
    "length": "a length (a number, in model units)",
    "angle": "an angle: degrees, or a str with its unit ('1.2rad')",
    "choice": "one of",
    "text": "a str",
    "flag": "True or False",
}


def _describe(parameter):
    kind = _KINDS.get(parameter["kind"], parameter["kind"])
    if parameter["kind"] == "choice":
        kind += " " + ", ".join(repr(c) for c in parameter["choices"].split("|"))
    if parameter["most"] != 1 and parameter["kind"] != "flag":
        if parameter["kind"] == "feature":
            kind += " (or a list of them)"
        elif parameter["step"] == 2:
            kind += " each, as a flat list or a list of (x, y) pairs"
        else:
            kind = "a list of " + kind.replace("a ", "", 1)
    return f"    {parameter['python_name']}: {parameter['help']}; {kind}"


def _signature(row):
    parameters = [inspect.Parameter("self", inspect.Parameter.POSITIONAL_ONLY)]
    for p in row["parameters"]:
        if p["option"]:
            default = False if p["kind"] == "flag" else None
            parameters.append(
                inspect.Parameter(p["python_name"], inspect.Parameter.KEYWORD_ONLY, default=default)
            )
        elif p["least"] == 0:
            parameters.append(
                inspect.Parameter(
                    p["python_name"], inspect.Parameter.POSITIONAL_OR_KEYWORD, default=None
                )
            )
        else:
            parameters.append(
                inspect.Parameter(p["python_name"], inspect.Parameter.POSITIONAL_OR_KEYWORD)
            )
    return inspect.Signature(parameters)


def _method(row):
    signature = _signature(row)
    index = row["index"]
    names = [(p["python_name"], p["name"]) for p in row["parameters"]]
    method_name = row["method"]

    def method(self, *args, **kwargs):
        try:
            bound = signature.bind(self, *args, **kwargs)
        except TypeError as error:
            raise TypeError(f"{method_name}(): {error}") from None
        arguments = {name: bound.arguments[python] for python, name in names if python in bound.arguments}
        return self._run(index, arguments)

    method.__name__ = method_name
    method.__qualname__ = "Document." + method_name
    method.__signature__ = signature
    lines = [row["summary"][:1].upper() + row["summary"][1:] + "."]
    lines.append("")
    lines.append("As `pelmorph run` runs: " + row["usage"])
    if row["parameters"]:
        lines.append("")
        lines.extend(_describe(p) for p in row["parameters"])
    method.__doc__ = "\n".join(lines)
    return method


def install(document_class, rows):
    """Adds a method to `document_class` for each row of `rows`; a name the
    class has already is a fault of the table or of the binding."""
    for row in rows:
        name = row["method"]
        if name in document_class.__dict__:
            raise RuntimeError(f"pelmorph: the command {row['usage']!r} would hide Document.{name}")
        setattr(document_class, name, _method(row))
