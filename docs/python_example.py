"""The worked example of docs/python.md, cell by cell: run it from the
project's root to remake the pictures docs/python-*.png.

    make python
    PYTHONPATH=build/python /usr/bin/python3 docs/python_example.py
"""

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import binary_alloy as ba  # noqa: E402

# --- 1. A database and its lead-tin system ---------------------------------
db = ba.Database("tests/data/tdb/pb_sn.tdb")
print(db.elements, db.phases)

d = db.diagram(("PB", "SN"), T=(300, 650, 0.25))
print(d)
for inv in d.invariants:
    print(inv)
print(d.to_pandas().query("T == 500"))
ax = d.plot(celsius=True)
ax.figure.savefig("docs/python-diagram.png", dpi=100)

# --- 2. Measurements on the diagram ----------------------------------------
# Liquidus and solidus points one would have measured (made up here from the
# diagram itself plus a little scatter, to show the overlay).
ax = d.plot()
ax.plot([0.1, 0.2, 0.3, 0.85, 0.9], [587, 567, 546, 483, 491], "k^", markersize=7, label="measured")
ax.legend(loc="upper center")
ax.figure.savefig("docs/python-diagram-overlay.png", dpi=100)

# --- 3. One alloy: the equilibrium at 500 K ---------------------------------
e = db.equilibrium(("PB", "SN"), T=500, X=0.3)
print(e)
print(e.reference)

# --- 4. G-X at 500 K ---------------------------------------------------------
g = db.gx(("PB", "SN"), T=500)
for t in g.tangents:
    print(t[0], f"{t[3]:.6f} {t[4]:.6f}")
g.plot().figure.savefig("docs/python-gx.png", dpi=100)

# --- 5. Solidification of Pb-30 at.% Sn --------------------------------------
s = db.step(("PB", "SN"), X=0.3, T=(400, 600, 0.5))
for change in s.changes:
    print(change)
sch = db.scheil(("PB", "SN"), X=0.3, T_step=0.5)
print(f"liquidus {sch.liquidus:.2f} K, {sch.end_kind} at {sch.end_temperature:.2f} K: "
      f"{sch.end_fraction:.3f} of the alloy from liquid of X(SN) = {sch.end_liquid_x:.4f}")
fig, (left, right) = plt.subplots(1, 2, figsize=(13, 5.2))
s.plot(ax=left)
sch.plot(ax=right)
fig.tight_layout()
fig.savefig("docs/python-solidification.png", dpi=100)

# --- 6. The console program's model, and a thousand of them -----------------
rs = ba.RegularSolution()
print(rs.tangent(1000))
gap = ba.RegularSolution(L_alpha=20000, L_beta=0, G_alpha_A=(0, 0), G_alpha_B=(0, 0),
                         G_beta_A=(9800, -5), G_beta_B=(9800, -5))
gap.diagram(T=(300, 2200, 0.5)).plot().figure.savefig("docs/python-gap.png", dpi=100)

# A family of models: the gap set with L(alpha) from 14000 to 30000 J/mol,
# each mapped at 700 temperatures, in a process pool.
sets = [[L, 0, 0, 0, 0, 0, 9800, -5, 9800, -5] for L in range(14000, 30001, 2000)]
results = ba.map_many(sets, T=(300, 1699, 2))
for params, r in zip(sets, results):
    print(params[0], [(inv.kind, round(inv.temperature, 2)) for inv in r.invariants])
