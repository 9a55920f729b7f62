"""RegularSolution gives the console program's numbers: its G-X table, its
common tangent (X1, X2, the iteration count, the line table) and, through
the parameter file, its reader and messages."""

import numpy as np
import pytest

import binary_alloy as ba

GAP_SET = "20000 0\n0 0\n0 0\n9800 -5\n9800 -5\n"


@pytest.mark.parametrize("params,temperature", [
    (None, 1000), (None, 1200), (None, 300),   # the sample set; no tangent at 300 K
    (GAP_SET, 950.5),
])
def test_gx_and_tangent_are_the_console_programs(run_console, tmp_path, params, temperature):
    if params:
        (tmp_path / "Input_Values.txt").write_text(params)
        model = ba.RegularSolution.from_file(tmp_path / "Input_Values.txt")
        answers = f"3 1 {temperature}\n"
    else:
        model = ba.RegularSolution()
        answers = f"1 1 {temperature}\n"
    status, out, err = run_console(answers)
    assert status == 0, err

    gx = model.gx(temperature)
    assert gx.table == (tmp_path / "G_Curve.txt").read_text()
    assert gx.x[0] == 0.001 and len(gx.x) == 999
    rows = [line.split() for line in gx.table.splitlines() if line[:1].isdigit()]
    for row, a, b in zip(rows, gx.g[:, 0], gx.g[:, 1]):
        assert float(row[1]) == pytest.approx(a, abs=5e-7) and float(row[2]) == pytest.approx(b, abs=5e-7)

    tangent = model.tangent(temperature)
    assert tangent.table == (tmp_path / "Line(SingleT).txt").read_text()
    if tangent.solved:
        assert f"X1 = {tangent.x1:.6f}\nX2 = {tangent.x2:.6f}\nIteration = {tangent.iteration}\n" in out
    else:
        assert "CANNOT SOLVE THIS PROBLEM" in out


def test_sample_set_at_1000_K():
    model = ba.RegularSolution()
    assert model.parameters == (900, 1500, 0, 0, 0, 0, 10000, -12.5, 15000, -10)
    tangent = model.tangent(1000)
    assert (round(tangent.x1, 6), round(tangent.x2, 6), tangent.iteration) == (0.426809, 0.217009, 12)
    assert tangent.stable
    # The hull's tie-line at 1000 K is the same pair of compositions.
    (field,) = model.gx(1000).tangents
    assert field[0] == "beta+alpha"
    assert field[3] == pytest.approx(tangent.x2, abs=1e-9) and field[4] == pytest.approx(tangent.x1, abs=1e-9)


def test_unstable_tangent_is_said_so():
    model = ba.RegularSolution.from_parameters([float(v) for v in GAP_SET.split()])
    tangent = model.tangent(950)
    assert tangent.solved and not tangent.stable
    assert "above alpha's curve" in tangent.reason


def test_keyword_parameters_and_refusals(tmp_path):
    model = ba.RegularSolution(L_alpha=20000, L_beta=0, G_beta_A=(9800, -5), G_beta_B=(9800, -5),
                               G_alpha_A=(0, 0), G_alpha_B=(0, 0))
    assert model == ba.RegularSolution.from_parameters([float(v) for v in GAP_SET.split()])
    with pytest.raises(ValueError, match=r"L_alpha: 1e\+13 is out of range"):
        ba.RegularSolution(L_alpha=1e13)
    (tmp_path / "Input_Values.txt").write_text("900 1500\n0 0\n0 0\n10000 -12.5\n15000 abc\n")
    with pytest.raises(ValueError, match="g1 of G_beta_B: not a number"):
        ba.RegularSolution.from_file(tmp_path / "Input_Values.txt")
    with pytest.raises(ValueError, match="No such file or directory"):
        ba.RegularSolution.from_file(tmp_path / "none.txt")
    with pytest.raises(ValueError, match="T step: 0 K: the step must be above 0 K"):
        model.diagram(T=(800, 900, 0))
