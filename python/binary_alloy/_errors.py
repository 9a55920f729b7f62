"""The engine's refusals as Python exceptions."""

import re

from ._engine import EngineError

_WHERE = re.compile(r"^(?P<file>.+?):(?P<line>\d+): ")


class DatabaseError(EngineError):
    """A database the engine refuses: a malformed file (the message starts
    with FILE:LINE, also kept as .filename and .lineno), a missing element or
    phase, a phase whose model is not supported, a temperature outside the
    functions' ranges."""

    def __init__(self, message):
        super().__init__(message)
        match = _WHERE.match(message)
        self.filename = match.group("file") if match else None
        self.lineno = int(match.group("line")) if match else None


def database_call(function, *args):
    """Calls the engine, its refusals raised as DatabaseError."""
    try:
        return function(*args)
    except DatabaseError:
        raise
    except EngineError as error:
        raise DatabaseError(str(error)) from None


class DatabaseWarning(UserWarning):
    """What the reader assumed where a database strays from the usual form
    (a command the end of the file ends, a parameter of an undeclared phase
    skipped ...): "FILE:LINE: what", as the diagram program warns."""
