"""Python threads on one document: readers at once, and saves and drawings
(which run without the GIL) beside readers and a writer, every reader seeing
whole values; the live-component count back at its start once the document
is closed. Also run under ThreadSanitizer (label concurrency)."""

import os
import threading

import pelmorph

from conftest import VALVE, live_components

ROUNDS = int(os.environ.get("PELMORPH_THREAD_ROUNDS", "200"))


def read_all(document):
    values = {}
    for feature in document.features():
        if isinstance(feature, pelmorph.Shape):
            values[feature.id] = (feature.position, feature.matrix())
            if not isinstance(feature, pelmorph.Point):
                values[feature.id] += (feature.box(), feature.width, feature.filled)
        elif isinstance(feature, pelmorph.Representation):
            values[feature.id] = ([s.id for s in feature.shapes()], feature.box())
    return values


def run_threads(*targets):
    failures = []

    def guarded(target):
        try:
            target()
        except BaseException as error:  # noqa: B036 (reported below)
            failures.append(error)

    threads = [threading.Thread(target=guarded, args=(t,)) for t in targets]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures, failures


def test_two_threads_read_one_document_at_once():
    start = live_components()
    document = pelmorph.open(VALVE)
    expected = read_all(document)

    def reader():
        for _ in range(ROUNDS):
            assert read_all(document) == expected

    run_threads(reader, reader)
    document.close()
    del document
    assert live_components() == start


def test_saves_and_drawings_beside_readers_and_a_writer(tmp_path):
    start = live_components()
    document = pelmorph.open(VALVE)
    expected = read_all(document)
    body = document["body"]
    stop = threading.Event()

    # The writer moves only the body, to (i, i): each value read of it is
    # whole (x = y, and its box about such a point); what it does not move
    # reads as it was. (Its representation's box moves with it, between the
    # reads of one round.)
    unmoved = {k: v for k, v in expected.items() if k not in ("body", "valve.main")}

    def reader():
        while not stop.is_set():
            values = read_all(document)
            position, _, box, width, _ = values.pop("body")
            assert position.x == position.y and width == 40
            assert box.xmin + 20 == box.ymin + 12 and box.width == 40 and box.height == 24
            assert values.pop("valve.main")[0] == expected["valve.main"][0]
            assert values == unmoved

    def writer():
        for i in range(ROUNDS):
            body.position = (i, i)

    def saver(name):
        def save():
            for _ in range(max(ROUNDS // 10, 5)):
                document.save(tmp_path / name)
                document.render(tmp_path / (name + ".svg"))
        return save

    def stopping(target):
        def run():
            try:
                target()
            finally:
                stop.set()
        return run

    run_threads(reader, reader, stopping(writer), saver("a.json"), saver("b.json"))
    with pelmorph.open(tmp_path / "a.json") as saved:
        assert saved["body"].position.x == saved["body"].position.y
    document.close()
    del document, body
    assert live_components() == start


def test_a_close_waits_for_a_save_in_another_thread(tmp_path):
    document = pelmorph.open(VALVE)
    saved = threading.Event()

    def save():
        for _ in range(20):
            try:
                document.save(tmp_path / "out.json")
            except pelmorph.ClosedError:
                return
            saved.set()

    thread = threading.Thread(target=save)
    thread.start()
    saved.wait(timeout=30)
    document.close()
    thread.join()
    with pelmorph.open(tmp_path / "out.json") as again:  # whole: never half written
        assert again["body"].width == 40
