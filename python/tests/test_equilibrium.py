"""equilibrium(): the lever rule, chemical potentials equal across the
tie-line (each phase's own potentials on either side of it meet the
tangent's), and activities relative to the pure elements."""

import math

import pytest

import binary_alloy as ba
from conftest import TDB

PBSN = ("PB", "SN")


@pytest.fixture(scope="module")
def db():
    return ba.Database(TDB / "pb_sn.tdb")


@pytest.mark.parametrize("T,X", [(500, 0.3), (400, 0.5), (500, 0.99), (300, 0.02)])
def test_lever_rule(db, T, X):
    e = db.equilibrium(PBSN, T=T, X=X)
    amounts = [a for _, _, a in e.phases]
    assert sum(amounts) == pytest.approx(1.0, abs=1e-12)
    assert sum(a * x for _, x, a in e.phases) == pytest.approx(X, abs=1e-12)
    assert all(0 <= a <= 1 for a in amounts)


@pytest.mark.parametrize("T,X", [(500, 0.3), (400, 0.5), (500, 0.99)])
def test_potentials_equal_across_the_tie_line(db, T, X):
    e = db.equilibrium(PBSN, T=T, X=X)
    (left, xl, _), (right, xr, _) = e.phases
    assert left != right
    # Just outside each end, one phase alone: its own potentials, from its
    # own G and slope, meet the tangent's.
    for x in (xl * (1 - 1e-9), xr + (1 - xr) * 1e-9):
        outside = db.equilibrium(PBSN, T=T, X=x)
        assert len(outside.phases) == 1
        assert outside.mu[0] == pytest.approx(e.mu[0], abs=1e-3)
        assert outside.mu[1] == pytest.approx(e.mu[1], abs=1e-3)
    # The tangent touches both phases' curves: the same line as --gx-at's.
    (field,) = [f for f in db.gx(PBSN, T=T).tangents if f[3] == xl]
    assert (field[7], field[8]) == e.mu


def test_activities(db):
    # Next to pure Pb, in the fcc that is stable pure Pb at 500 K: Raoult.
    e = db.equilibrium(PBSN, T=500, X=1e-7)
    assert e.reference == ("FCC_A1", "BCT_A5")
    assert e.activity[0] == pytest.approx(1 - 1e-7, abs=1e-9)
    # Both ends of a tie-line: the same activities, and RT ln a = mu - G(pure).
    a = db.equilibrium(PBSN, T=500, X=0.25)
    b = db.equilibrium(PBSN, T=500, X=0.5)
    assert a.activity == pytest.approx(b.activity, rel=1e-12)
    rt = a.gas_constant * 500
    assert a.gas_constant == 8.31451
    near_sn = db.equilibrium(PBSN, T=500, X=1 - 1e-9)
    assert near_sn.activity[1] == pytest.approx(1.0, abs=1e-8)
    assert rt * math.log(a.activity[1]) == pytest.approx(a.mu[1] - near_sn.mu[1], abs=1e-4)


def test_refusals(db):
    with pytest.raises(ba.DatabaseError, match="give X\\(B\\) between 0 and 1"):
        db.equilibrium(PBSN, T=500, X=1.5)
    with pytest.raises(ba.DatabaseError, match="defined from 298.15 K to 2100 K, not at 2500 K"):
        db.equilibrium(PBSN, T=2500, X=0.5)
