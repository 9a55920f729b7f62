"""The console program's model: two regular-solution phases, alpha and beta."""

from . import _engine
from ._results import Diagram, GX, Tangent

_NAMES = ("L_alpha", "L_beta", "G_alpha_A", "G_alpha_B", "G_beta_A", "G_beta_B")


class RegularSolution:
    """Two regular-solution phases, alpha and beta, of an A-B alloy, with the
    console program's ten parameters: the interaction parameters L_alpha and
    L_beta (J/mol) and the reference energies of pure A and pure B in each
    structure, each a pair (g0, g1) for g0 + g1*T, the coefficient as signed
    (10000 - 12.5T is (10000, -12.5), as Input_Values.txt writes it).
    Without arguments: the sample set.

    RegularSolution.from_file("Input_Values.txt") reads the console
    program's parameter file with its reader and its messages."""

    def __init__(self, L_alpha=None, L_beta=None, G_alpha_A=None, G_alpha_B=None, G_beta_A=None,
                 G_beta_B=None, source=""):
        sample = _engine.sample_parameters()
        given = (L_alpha, L_beta, G_alpha_A, G_alpha_B, G_beta_A, G_beta_B)
        values = list(sample)
        for k, value in enumerate(given):
            if value is None:
                continue
            if k < 2:
                values[k] = float(value)
            else:
                g0, g1 = value
                values[2 * k - 2], values[2 * k - 1] = float(g0), float(g1)
        _engine.check_parameters(values)
        self.parameters = tuple(values)
        self.source = source

    @classmethod
    def from_parameters(cls, values, source=""):
        """From the ten numbers in the order of Input_Values.txt."""
        v = [float(x) for x in values]
        if len(v) != 10:
            raise ValueError(f"give the ten parameters of the model, not {len(v)}")
        return cls(v[0], v[1], v[2:4], v[4:6], v[6:8], v[8:10], source=source)

    @classmethod
    def from_file(cls, path):
        return cls.from_parameters(_engine.read_parameters(str(path)), source=str(path))

    def __repr__(self):
        p = self.parameters
        return (f"RegularSolution(L_alpha={p[0]:g}, L_beta={p[1]:g}, G_alpha_A=({p[2]:g}, {p[3]:g}), "
                f"G_alpha_B=({p[4]:g}, {p[5]:g}), G_beta_A=({p[6]:g}, {p[7]:g}), G_beta_B=({p[8]:g}, {p[9]:g}))")

    def __eq__(self, other):
        return isinstance(other, RegularSolution) and self.parameters == other.parameters

    def __hash__(self):
        return hash(self.parameters)

    def diagram(self, T=(800.0, 1500.0, 0.1), threads=0):
        """The complete diagram, as binary-alloy-diagram maps it (--from,
        --to, --step as T = (lowest, highest, step))."""
        low, high, step = (float(v) for v in T)
        return Diagram(_engine.regular_diagram(list(self.parameters), low, high, step, self.source, threads))

    def gx(self, T):
        """G of alpha and beta on the console program's grid at T (the numbers
        of G_Curve.txt, whose text is .table) and the hull's stable tangents."""
        return GX(_engine.regular_gx(list(self.parameters), float(T)), float(T))

    def tangent(self, T):
        """The console program's common tangent at T, solved as its first
        calculation after starting (X1, X2, the iteration count and
        Line(SingleT).txt exactly as it writes them)."""
        return Tangent(_engine.regular_tangent(list(self.parameters), float(T)), float(T))
