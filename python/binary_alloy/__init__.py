"""Binary-alloy thermodynamics from Python: phase diagrams, G-X curves,
equilibria, property diagrams and Scheil-Gulliver solidification, computed
by the engine of the binary-alloy programs (the same numbers, to the last
digit).

    import binary_alloy as ba
    db = ba.Database("pb_sn.tdb")
    d = db.diagram(("PB", "SN"), T=(300, 700, 1))
    d.plot()

Regular-solution models of the console program: ``ba.RegularSolution()``
(the sample parameter set) and ``ba.map_many`` for many of them at once.
"""

from ._errors import DatabaseError, DatabaseWarning, EngineError
from ._database import Database
from ._regular import RegularSolution
from ._results import Diagram, Equilibrium, GX, Invariant, Scheil, Step, Tangent
from ._many import ItemError, map_many

__all__ = [
    "Database", "DatabaseError", "DatabaseWarning", "Diagram", "EngineError", "Equilibrium", "GX", "Invariant",
    "ItemError", "RegularSolution", "Scheil", "Step", "Tangent", "map_many",
]
