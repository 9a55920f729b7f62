"""Thermodynamic databases (TDB files)."""

import os
import warnings

from . import _engine
from ._errors import DatabaseWarning, database_call
from ._results import Diagram, Equilibrium, GX, Scheil, Step


def _temperatures(T, name="T"):
    try:
        low, high, step = (float(v) for v in T)
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be (lowest, highest, step) in K") from None
    return low, high, step


def _components(components):
    if isinstance(components, str):
        parts = components.replace("-", ",").split(",")
    else:
        parts = list(components)
    if len(parts) != 2 or not all(isinstance(p, str) and p.strip() for p in parts):
        raise ValueError(f"components {components!r}: give the two elements as (A, B); X(B) is mapped")
    return parts[0].strip(), parts[1].strip()


class Database:
    """A TDB database, read and checked when opened.

    ``Database(path)`` raises DatabaseError for a malformed file, its message
    starting with FILE:LINE.  ``.elements`` and ``.phases`` are as the file
    writes them.  A binary system is chosen for each calculation by its two
    elements (A, B; the mole fraction of B is X) and, optionally, the phases
    to take (every phase that can hold A or B by default)."""

    def __init__(self, path):
        self.path = os.fspath(path)
        self._text = database_call(_engine.open_database, self.path)
        self._systems = {}

    def __reduce__(self):
        return (Database, (self.path,))

    def __repr__(self):
        return f"Database({self.path!r}: elements {', '.join(self.elements)}; {len(self.phases)} phases)"

    @property
    def elements(self):
        return list(self._text.elements)

    @property
    def phases(self):
        return list(self._text.phases)

    def system(self, components, phases=None):
        """The engine's model of the binary system (kept for later calls)."""
        a, b = _components(components)
        chosen = tuple(phases) if phases is not None else ()
        key = (a.upper(), b.upper(), tuple(p.upper() for p in chosen))
        if key not in self._systems:
            system = database_call(_engine.System, self._text, a, b, list(chosen))
            for warning in system.warnings:
                warnings.warn(warning, DatabaseWarning, stacklevel=3)
            self._systems[key] = system
        return self._systems[key]

    def diagram(self, components, T=(300.0, 1800.0, 1.0), phases=None, threads=0):
        """The complete phase diagram over T = (lowest, highest, step), as
        ``binary-alloy-diagram --tdb`` maps it: every two-phase field at
        every temperature and the invariants between them."""
        system = self.system(components, phases)
        low, high, step = _temperatures(T)
        return Diagram(database_call(system.diagram, low, high, step, threads), system.elements)

    def gx(self, components, T, phases=None):
        """Every phase's Gibbs energy on the composition grid at T and the
        hull's stable common tangents (``--gx-at``)."""
        system = self.system(components, phases)
        return GX(database_call(system.gx, float(T)), float(T), system.elements)

    def equilibrium(self, components, T, X, phases=None):
        """The stable state of the alloy of overall composition X at T: the
        phases with their compositions and amounts (lever rule), the chemical
        potentials and activities of both elements."""
        system = self.system(components, phases)
        return Equilibrium(database_call(system.equilibrium, float(T), float(X)), system.elements)

    def step(self, components, X, T=(300.0, 1800.0, 1.0), phases=None, threads=0):
        """The property diagram of the alloy X: every phase's amount and
        composition over T = (lowest, highest, step), with the temperatures
        where a phase appears or vanishes (``--step-at X``)."""
        system = self.system(components, phases)
        low, high, step = _temperatures(T)
        return Step(database_call(system.step, float(X), low, high, step, threads), float(X),
                    system.elements)

    def scheil(self, components, X, T_step=1.0, T_start=None, T_end=None, phases=None):
        """The Scheil-Gulliver solidification path of the alloy X from T_start
        (all liquid; default the highest temperature the database covers)
        down by T_step, to the three-phase equilibrium where the last liquid
        solidifies at once, or T_end (default the lowest temperature covered)
        (``--scheil X``)."""
        system = self.system(components, phases)
        start = system.highest_temperature if T_start is None else float(T_start)
        end = system.lowest_temperature if T_end is None else float(T_end)
        path = database_call(system.scheil, float(X), start, float(T_step), end)
        lowest = system.lowest_temperature

        def equilibrium(T):
            return self.step(components, X, (max(T[0], lowest), T[1], T[2]), phases)

        return Scheil(path, float(X), system.elements, equilibrium)
