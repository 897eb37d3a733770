"""The type stubs that ship with the module name what the module has: every
public name, every public attribute of each class, and each command method
with the parameters the method takes."""

import ast
import inspect
import pathlib

import pelmorph

STUBS = pathlib.Path(pelmorph.__file__).with_name("__init__.pyi")


def stub_tree():
    return ast.parse(STUBS.read_text(), str(STUBS))


def public(names):
    return {n for n in names if not n.startswith("_")}


def test_the_stubs_name_every_public_name():
    tree = stub_tree()
    named = set()
    for node in tree.body:
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
            named.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            named.add(node.target.id)
        elif isinstance(node, ast.ImportFrom):
            named.update(alias.asname or alias.name for alias in node.names)
        elif isinstance(node, ast.Import):
            named.update(alias.asname or alias.name for alias in node.names)
    assert set(pelmorph.__all__) - named == set()


def test_each_class_of_the_stubs_has_the_attributes_of_the_class():
    for node in stub_tree().body:
        if not isinstance(node, ast.ClassDef) or not hasattr(pelmorph, node.name):
            continue
        runtime = getattr(pelmorph, node.name)
        stubbed = set()
        for item in node.body:
            if isinstance(item, ast.FunctionDef):
                stubbed.add(item.name)
            elif isinstance(item, ast.AnnAssign):
                stubbed.add(item.target.id)
        own = public(vars(runtime))
        inherited = set().union(*(public(dir(base)) for base in runtime.__bases__))
        assert own - stubbed - inherited == set(), node.name
        assert public(stubbed) - public(dir(runtime)) == set(), node.name


def test_each_command_method_of_the_stubs_takes_its_parameters():
    (document,) = [n for n in stub_tree().body if isinstance(n, ast.ClassDef) and n.name == "Document"]
    stubbed = {item.name: item for item in document.body if isinstance(item, ast.FunctionDef)}
    for row in pelmorph.commands():
        stub = stubbed[row["method"]]
        signature = inspect.signature(getattr(pelmorph.Document, row["method"]))
        runtime = [(p.name, p.kind is inspect.Parameter.KEYWORD_ONLY) for p in signature.parameters.values()]
        written = [(a.arg, False) for a in stub.args.args] + [(a.arg, True) for a in stub.args.kwonlyargs]
        assert written == runtime, row["method"]
