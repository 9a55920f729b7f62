"""What the calculations return: plain fields (NumPy arrays), the programs'
tables, pandas DataFrames and matplotlib pictures."""

from collections import namedtuple

import numpy as np

from . import _plot

Invariant = namedtuple("Invariant", "kind temperature phases compositions")
Invariant.__doc__ = """An event of a diagram: its kind ("eutectic", "peritectic", ...,
"critical", "congruent"; for the regular-solution model "three-phase"), its
temperature in K (located to 1e-5 K), the phases and their compositions X(B)
(for a three-phase equilibrium from left to right)."""

# Events that are not invariants: a pure element changing phase, any other
# change of the assemblage.
_NOT_INVARIANT = {"pure A", "pure B", "other"}


def _pandas():
    try:
        import pandas
    except ImportError:  # pragma: no cover - pandas is optional
        raise ImportError("to_pandas() needs pandas (Debian: python3-pandas)") from None
    return pandas


class Diagram:
    """A phase diagram: one entry per row of the programs' table.

    temperature, left, right  NumPy arrays (K; X(B) of the tie-line's ends,
                              NaN where one phase fills the whole range)
    region                    NumPy array of names ("FCC_A1+LIQUID")
    left_phase, right_phase   the phases' names at each end (equal when one
                              phase is stable at every composition)
    temperatures              the temperatures mapped
    events, invariants        Invariant records (invariants leave out the
                              pure elements' changes of phase)
    table                     the text of binary-alloy-diagram's table
    """

    def __init__(self, raw, elements=("A", "B")):
        self.__setstate__({"events": list(raw["events"]), "phases": list(raw["phases"]),
                           "table": raw["table"], "picture": raw["picture"],
                           "elements": tuple(elements)})

    # Pickled (to and from map_many's processes) as what the engine gave;
    # the columns are derived again on arrival, which is cheaper than
    # sending them.
    def __getstate__(self):
        return {"events": self._events, "phases": self.phases, "table": self.table,
                "picture": self._picture, "elements": self.elements}

    def __setstate__(self, state):
        from . import _engine
        self._events = state["events"]
        self._picture = state["picture"]
        self.phases = state["phases"]
        self.elements = state["elements"]
        self.table = state["table"]
        columns = _engine.table_columns(self._picture)
        self.temperature = columns["temperature"]
        self.region = np.array(columns["region"], dtype=object)
        self.left = columns["left"]
        self.right = columns["right"]
        names = np.array(self.phases, dtype=object)
        self.left_phase = names[columns["left_phase"].astype(int)]
        self.right_phase = names[columns["right_phase"].astype(int)]
        self.temperatures = self._picture["row_temperature"]
        self.events = [Invariant(k, t, list(p), list(c)) for k, t, p, c in self._events]
        self.invariants = [e for e in self.events if e.kind not in _NOT_INVARIANT]

    def __repr__(self):
        return (f"Diagram({'-'.join(self.elements)}: {len(self.temperatures)} temperatures, "
                f"{len(self.temperature)} rows, {len(self.invariants)} invariants)")

    def __eq__(self, other):
        return isinstance(other, Diagram) and self.table == other.table and self.events == other.events

    def to_pandas(self):
        """The table as a DataFrame: T, region, x_left, x_right, left_phase,
        right_phase."""
        return _pandas().DataFrame({
            "T": self.temperature, "region": self.region, "x_left": self.left,
            "x_right": self.right, "left_phase": self.left_phase, "right_phase": self.right_phase,
        })

    def invariants_to_pandas(self):
        return _pandas().DataFrame(self.invariants, columns=Invariant._fields)

    def layout(self, celsius=False):
        """The labelled picture as the programs lay it out: the fields'
        polygons and colours, the boundaries, the three-phase lines, the
        critical points, the compounds and every text with its place."""
        from . import _engine
        return _engine.diagram_layout(self._picture, bool(celsius))

    def plot(self, ax=None, celsius=False):
        """Draws the labelled diagram with matplotlib, the fields, lines and
        names of the programs' picture; returns the Axes."""
        return _plot.diagram(self.layout(celsius), ax)


class GX:
    """Gibbs energies at one temperature: x (the console program's grid,
    0.001 ... 0.999), g (one column per phase, NaN for compounds), hull (the
    lowest G of all phases together), compounds [(name, X, G)], tangents
    [(region, left phase, right phase, X left, X right, G left, G right,
    mu_A, mu_B)], ends (the lowest G of pure A and of pure B), table
    (``--gx-at``'s, G_Curve.txt for the regular-solution model)."""

    def __init__(self, raw, temperature, elements=("A", "B")):
        self.temperature = temperature
        self.elements = tuple(elements)
        self.phases = list(raw["phases"])
        self.x = np.asarray(raw["x"])
        self.g = np.asarray(raw["g"])
        self.hull = np.asarray(raw["hull"])
        self.compounds = list(raw["compounds"])
        self.tangents = list(raw["tangents"])
        self.ends = tuple(raw["ends"])
        self.table = raw["table"]

    def to_pandas(self):
        frame = {"X": self.x}
        for k, name in enumerate(self.phases):
            if not np.all(np.isnan(self.g[:, k])):
                frame[name] = self.g[:, k]
        frame["hull"] = self.hull
        return _pandas().DataFrame(frame)

    def plot(self, ax=None, relative=True):
        """Every solution phase's curve, the stable tangents and the
        compounds; relative to the straight line between the stable pure
        elements (as the programs draw it) unless relative=False."""
        return _plot.gx(self, ax, relative)


class Equilibrium:
    """The stable state at (T, X): phases [(name, X, amount)] from left to
    right (amounts by the lever rule, summing to 1), mu = (mu_A, mu_B) in
    J/mol, activity = (a_A, a_B) relative to the stable pure elements at T
    (reference: their phases)."""

    def __init__(self, raw, elements=("A", "B")):
        self.temperature = raw["temperature"]
        self.x = raw["x"]
        self.elements = tuple(elements)
        self.phases = [tuple(p) for p in raw["phases"]]
        self.mu = tuple(raw["mu"])
        self.activity = tuple(raw["activity"])
        self.reference = tuple(raw["reference"])
        self.gas_constant = raw["gas_constant"]

    @property
    def amounts(self):
        return {name: amount for name, _, amount in self.phases}

    def __repr__(self):
        parts = ", ".join(f"{n} X={x:.6f} amount={a:.6f}" for n, x, a in self.phases)
        return (f"Equilibrium(T={self.temperature} K, X({self.elements[1]})={self.x}: {parts}; "
                f"mu={self.mu[0]:.3f}, {self.mu[1]:.3f} J/mol; "
                f"a={self.activity[0]:.6g}, {self.activity[1]:.6g})")


class Step:
    """A property diagram of the alloy X: temperature, amount (one column per
    phase, mol of atoms per mol of alloy), composition (X(B) of each phase,
    NaN where absent), changes [(T, phases below, phases above, kind of the
    invariant or "")], table (``--step-at``'s)."""

    def __init__(self, raw, x, elements=("A", "B")):
        self.x = x
        self.elements = tuple(elements)
        self.phases = list(raw["phases"])
        self.temperature = np.asarray(raw["temperature"])
        self.amount = np.asarray(raw["amount"])
        self.composition = np.asarray(raw["composition"])
        self.changes = [tuple(c) for c in raw["changes"]]
        self.table = raw["table"]
        self._liquids = set(raw["liquids"])
        # The curves with both sides of each change at its temperature.
        self._curve_t = np.asarray(raw["curve_temperature"])
        self._curve_amount = np.asarray(raw["curve_amount"])

    def to_pandas(self):
        frame = {"T": self.temperature}
        for k, name in enumerate(self.phases):
            frame[f"f({name})"] = self.amount[:, k]
        for k, name in enumerate(self.phases):
            frame[f"X({name})"] = self.composition[:, k]
        return _pandas().DataFrame(frame)

    def plot(self, ax=None):
        return _plot.step(self, ax)


class Scheil:
    """A Scheil-Gulliver path: temperature, solid_fraction, liquid_x,
    solid_phase and solid_x (the solid forming at each step) from the
    liquidus down; liquidus; the end: ended, end_temperature, end_kind
    ("eutectic" ...), end_fraction (of the alloy solidified there at once),
    end_liquid_x, end_phases; table (``--scheil``'s)."""

    def __init__(self, raw, x, elements=("A", "B"), equilibrium=None):
        self.x = x
        self.elements = tuple(elements)
        self.temperature = np.asarray(raw["temperature"])
        self.solid_fraction = np.asarray(raw["solid_fraction"])
        self.liquid_x = np.asarray(raw["liquid_x"])
        self.solid_phase = np.array(raw["solid_phase"], dtype=object)
        self.solid_x = np.asarray(raw["solid_x"])
        self.liquidus = raw["liquidus"]
        self.ended = raw["ended"]
        self.end_temperature = raw["end_temperature"]
        self.end_liquid_x = raw["end_liquid_x"]
        self.end_fraction = raw["end_fraction"]
        self.end_kind = raw["end_kind"]
        self.end_phases = list(raw["end_phases"])
        self.table = raw["table"]
        self._equilibrium = equilibrium

    def __getstate__(self):
        state = dict(self.__dict__)
        state["_equilibrium"] = None
        return state

    def to_pandas(self):
        return _pandas().DataFrame({
            "T": self.temperature, "f_solid": self.solid_fraction, "X_liquid": self.liquid_x,
            "solid": self.solid_phase, "X_solid": self.solid_x,
        })

    def plot(self, ax=None, equilibrium=True):
        """Temperature against the fraction of solid, beside equilibrium
        solidification (the lever rule) of the same alloy unless
        equilibrium=False."""
        curve = None
        if equilibrium and self._equilibrium is not None:
            low = min(self.temperature.min(), self.end_temperature)
            span = max(self.liquidus - low, 1.0)
            step = span / 400
            curve = self._equilibrium((max(low - 0.08 * span, step), self.liquidus, step))
        return _plot.scheil(self, curve, ax)


class Tangent:
    """The console program's common tangent at T: solved, x1 (alpha), x2
    (beta), iteration, the line y = a*X + b, table (Line(SingleT).txt), and
    whether it is a stable equilibrium (stable, reason)."""

    def __init__(self, raw, temperature):
        self.temperature = temperature
        for key in ("solved", "x1", "x2", "iteration", "a", "b", "table", "stable", "reason"):
            setattr(self, key, raw[key])

    def __repr__(self):
        if not self.solved:
            return f"Tangent(T={self.temperature} K: not solved)"
        return (f"Tangent(T={self.temperature} K: X1={self.x1:.6f}, X2={self.x2:.6f}, "
                f"iteration {self.iteration}{'' if self.stable else ', not stable: ' + self.reason})")
