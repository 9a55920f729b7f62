"""step() and scheil(): the property diagram and the Scheil-Gulliver path,
against the lever rule, the diagram's invariants and the diagram program's
--step-at and --scheil tables."""

import numpy as np
import pytest

import binary_alloy as ba
from conftest import TDB

PBSN = ("PB", "SN")


@pytest.fixture(scope="module")
def db():
    return ba.Database(TDB / "pb_sn.tdb")


@pytest.mark.parametrize("X", [0.1, 0.3, 0.74, 0.9])
def test_step_amounts_sum_to_one_and_jump_only_at_invariants(db, X):
    s = db.step(PBSN, X=X, T=(300, 700, 1))
    assert np.allclose(s.amount.sum(axis=1), 1.0, atol=1e-12)
    # The overall composition is the amounts' mean.
    present = s.amount > 0
    mean = np.where(present, s.amount * np.nan_to_num(s.composition), 0).sum(axis=1)
    assert np.allclose(mean, X, atol=1e-12)
    invariants = [t for t, _, _, kind in s.changes if kind]
    d = db.diagram(PBSN, T=(300, 700, 1))
    spans = [e for e in d.invariants if e.compositions[0] <= X <= e.compositions[-1]]
    assert sorted(invariants) == sorted(e.temperature for e in spans)
    # Where the amounts move much between neighbouring temperatures, they
    # do so continuously (a thousand steps in between move them by little),
    # except across an invariant, where they jump however fine the steps.
    def largest_jump(low, high, step):
        return np.abs(np.diff(db.step(PBSN, X=X, T=(low, high, step)).amount, axis=0)).max()

    jumps = np.abs(np.diff(s.amount, axis=0)).max(axis=1)
    for k in np.nonzero(jumps > 0.05)[0]:
        low, high = s.temperature[k], s.temperature[k + 1]
        if not any(low <= t <= high for t in invariants):
            assert largest_jump(low, high, 0.001) < 0.01, low
    for t in invariants:
        assert largest_jump(t - 0.005, t + 0.005, 0.001) > 0.05


def test_step_and_scheil_are_the_programs_tables(db, run_diagram, fixture_copy, tmp_path):
    path = fixture_copy("pb_sn.tdb")
    base = ["--tdb", "pb_sn.tdb", "--components", "PB,SN", "--from", 300, "--to", 700, "--step", 1]
    status, out, err = run_diagram(*base, "--step-at", 0.3)
    assert status == 0, err
    assert "456.14 K  eutectic: FCC_A1+BCT_A5 below, LIQUID+FCC_A1 above" in out
    assert "545.11 K  LIQUID+FCC_A1 below, LIQUID above" in out
    own = ba.Database(path)
    assert own.step(PBSN, X=0.3, T=(300, 700, 1)).table == (tmp_path / "Step.txt").read_text()
    status, out, err = run_diagram(*base, "--scheil", 0.3)
    assert status == 0, err
    scheil = own.scheil(PBSN, X=0.3, T_start=700, T_step=1, T_end=300)
    assert scheil.table == (tmp_path / "Scheil.txt").read_text()
    assert f"End: {scheil.end_temperature:.2f} K  eutectic: the last {scheil.end_fraction:.6f}" in out


@pytest.mark.parametrize("X", [0.1, 0.3, 0.6, 0.9])
def test_scheil_path_ends_at_the_eutectic(db, X):
    d = db.diagram(PBSN, T=(300, 700, 1))
    (eutectic,) = d.invariants
    s = db.scheil(PBSN, X=X, T_step=0.5)
    assert s.ended and s.end_kind == "eutectic"
    assert s.end_temperature == eutectic.temperature
    assert s.end_liquid_x == pytest.approx(eutectic.compositions[1], abs=1e-5)
    assert sorted(s.end_phases) == ["BCT_A5", "FCC_A1"]
    assert np.all(np.diff(s.solid_fraction) >= 0) and s.solid_fraction[-1] == 1
    assert np.all(np.diff(s.temperature) <= 0)
    # The liquid moves towards the eutectic's composition all the way.
    toward = np.sign(eutectic.compositions[1] - X)
    assert np.all(toward * np.diff(s.liquid_x) >= 0)
    # The liquidus is the equilibrium's: the first solid appears there.
    s_eq = db.step(PBSN, X=X, T=(s.liquidus - 0.5, s.liquidus + 0.5, 1))
    assert [t for t, *_ in s_eq.changes] == [pytest.approx(s.liquidus, abs=2e-5)]
    # Without diffusion in the solid more liquid is left for the eutectic
    # than the lever rule leaves.
    eq = db.equilibrium(PBSN, T=eutectic.temperature + 1e-3, X=X)
    assert s.end_fraction > eq.amounts.get("LIQUID", 0.0)


def test_scheil_refusals(db):
    with pytest.raises(ba.DatabaseError, match="no phase of the system is a liquid"):
        db.scheil(PBSN, X=0.3, phases=["FCC_A1", "BCT_A5"])
    with pytest.raises(ba.DatabaseError, match="at 500 K the alloy is not all liquid"):
        db.scheil(PBSN, X=0.3, T_start=500)


def test_tables_and_pictures(db):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    s = db.step(PBSN, X=0.3, T=(300, 700, 1))
    frame = s.to_pandas()
    assert list(frame.columns)[:4] == ["T", "f(LIQUID)", "f(FCC_A1)", "f(BCT_A5)"]
    ax = s.plot()
    assert [line.get_label() for line in ax.get_lines()][:3] == ["LIQUID", "FCC_A1", "BCT_A5"]
    scheil = db.scheil(PBSN, X=0.3)
    ax = scheil.plot()
    labels = [line.get_label() for line in ax.get_lines()]
    assert "Scheil-Gulliver" in labels and "equilibrium (lever rule)" in labels
    assert any("eutectic" in t.get_text() for t in ax.texts)
    plt.close("all")
