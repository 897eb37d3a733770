"""The errors pelmorph raises, besides Python's own TypeError and ValueError
for arguments of the wrong type or value and MemoryError.

Every one derives from pelmorph.Error.
"""

from typing import Optional, Sequence


class Error(Exception):
    """Any error of pelmorph."""


class DocumentError(Error):
    """A document that cannot be read, imported or saved: `file`, the place
    in it (`place`: a line and column, a JSON pointer, or empty) and the
    `problem`."""

    def __init__(self, message: str, *, file: str = "", place: str = "", problem: str = ""):
        super().__init__(message)
        self.file = file
        self.place = place
        self.problem = problem


class _CallError(Error):
    """What the module, or the tool's command layer before it, said of a call:
    the result code (`code`, an int as HRESULTs are, negative for failures;
    None when the module was not called), its name (`result`, such as
    "E_UNEXPECTED"), the `reason` in plain words and the module's `reports`
    of failed checks made during the call."""

    def __init__(
        self,
        message: str,
        *,
        code: Optional[int] = None,
        result: str = "",
        reason: str = "",
        reports: Sequence[str] = (),
    ):
        super().__init__(message)
        self.code = code
        self.result = result
        self.reason = reason
        self.reports = list(reports)


class RefusedError(_CallError):
    """The module refused a value (it returned S_FALSE, with its reason):
    nothing was changed."""


class ModuleError(_CallError):
    """The module failed (a negative result code), or gave nothing where
    something was asked of it."""


class ClosedError(Error, ValueError):
    """A document, or a feature of one, used after the document was closed."""


class RemovedError(Error, ValueError):
    """A feature used after it left its document (deleted, or its making
    undone); undoing that brings it back."""


class ModuleWarning(UserWarning):
    """A report of the module (a failed check) made by a call that
    succeeded all the same."""
