"""The module's diagrams are the diagram program's: the same table to the
last byte, the same invariants, and the same fields and names in the
picture."""

import re

import numpy as np
import pytest

import binary_alloy as ba

# (fixture, components, phases, lowest, highest, step)
SYSTEMS = [
    ("pb_sn.tdb", ("PB", "SN"), None, 300, 700, 1),
    ("al_zn.tdb", ("AL", "ZN"), None, 300, 950, 1),
    ("al_zr.tdb", ("AL", "ZR"), None, 600, 1600, 2),
    ("ag_cu_ni.tdb", ("Cu", "Ni"), ["LIQUID", "FCC_A1"], 1300, 1800, 1),
]


def program_args(name, components, phases, low, high, step):
    args = ["--tdb", name, "--components", ",".join(components), "--from", low, "--to", high,
            "--step", step]
    if phases:
        args += ["--phases", ",".join(phases)]
    return args


def summary_events(stdout):
    """The event lines of the program's summary: (temperature as printed,
    the text after it)."""
    return [(m.group(1), m.group(2)) for m in re.finditer(r"^  (\d+\.\d\d) K  (.*)$", stdout, re.M)]


@pytest.mark.parametrize("name,components,phases,low,high,step", SYSTEMS)
def test_database_diagram_is_the_programs_table(run_diagram, fixture_copy, tmp_path, name, components,
                                                phases, low, high, step):
    path = fixture_copy(name)
    status, out, err = run_diagram(*program_args(name, components, phases, low, high, step))
    assert status == 0, err
    table = (tmp_path / "PhaseDiagram.txt").read_text()

    d = ba.Database(path).diagram(components, T=(low, high, step), phases=phases)
    assert d.table == table
    # The arrays hold the numbers the table prints.
    rows = [line.split("\t") for line in table.splitlines()[1:]]
    assert len(rows) == len(d.temperature)
    for row, t, region, left, right in zip(rows, d.temperature, d.region, d.left, d.right):
        assert row[0] == f"{t:.2f}" and row[1] == region
        if row[2]:
            assert abs(float(row[2]) - left) <= 5e-7 and abs(float(row[3]) - right) <= 5e-7
        else:
            assert np.isnan(left) and np.isnan(right)
    # Every event of the summary, at its temperature; the invariants with
    # their kind.
    printed = summary_events(out)
    assert sorted(t for t, _ in printed) == sorted(f"{e.temperature:.2f}" for e in d.events)
    three_phase = {"eutectic", "eutectoid", "monotectic", "monotectoid", "metatectic", "peritectic",
                   "syntectic", "peritectoid"}
    assert sorted((f"{e.temperature:.2f}", e.kind) for e in d.invariants if e.kind in three_phase) == \
        sorted((t, text.split(":")[0]) for t, text in printed if text.split(":")[0] in three_phase)


def test_lead_tin_eutectic():
    d = ba.Database(ba_path("pb_sn.tdb")).diagram(("PB", "SN"), T=(300, 700, 1))
    (eutectic,) = [e for e in d.invariants if e.kind == "eutectic"]
    assert eutectic.phases == ["FCC_A1", "LIQUID", "BCT_A5"]
    assert eutectic.temperature == pytest.approx(456.14, abs=0.005)
    assert eutectic.compositions[1] == pytest.approx(0.740399, abs=1e-6)


def ba_path(name):
    from conftest import TDB
    return TDB / name


@pytest.mark.parametrize("params,low,high,step", [
    (None, 800, 1500, 0.1),                                         # the sample set
    ("20000 0\n0 0\n0 0\n9800 -5\n9800 -5\n", 300, 2200, 0.5),      # a gap and a three-phase line
])
def test_regular_solution_diagram_is_the_programs_table(run_diagram, tmp_path, params, low, high, step):
    args = ["--from", low, "--to", high, "--step", step]
    if params:
        (tmp_path / "Input_Values.txt").write_text(params)
        args += ["--params", "Input_Values.txt"]
        model = ba.RegularSolution.from_file(tmp_path / "Input_Values.txt")
    else:
        model = ba.RegularSolution()
    status, out, err = run_diagram(*args)
    assert status == 0, err
    d = model.diagram(T=(low, high, step))
    assert d.table == (tmp_path / "PhaseDiagram.txt").read_text()
    assert sorted(f"{e.temperature:.2f}" for e in d.events) == sorted(t for t, _ in summary_events(out))
    if params:
        (three_phase,) = [e for e in d.invariants if e.kind == "three-phase"]
        assert f"{three_phase.temperature:.2f}" == "1000.76"
        assert three_phase.phases == ["alpha", "beta", "alpha"]


def svg_texts(svg):
    return set(re.findall(r"<text[^>]*>\s*(?:<tspan[^>]*>)?([^<]+)<", svg))


@pytest.mark.parametrize("celsius", [False, True])
def test_plot_shows_the_fields_and_names_of_the_programs_picture(run_diagram, fixture_copy, tmp_path,
                                                                 celsius):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.patches import Polygon

    path = fixture_copy("al_zn.tdb")
    args = ["--tdb", "al_zn.tdb", "--components", "AL,ZN", "--from", 300, "--to", 950, "--step", 1,
            "--svg", "d.svg"]
    status, _, err = run_diagram(*(args + (["--celsius"] if celsius else [])))
    assert status == 0, err
    d = ba.Database(path).diagram(("AL", "ZN"), T=(300, 950, 1))
    layout = d.layout(celsius)
    ax = d.plot(celsius=celsius)
    shown = {t.get_text() for t in ax.texts}
    placed = {t["text"] for t in layout["texts"]}
    assert shown == placed
    # Every name the program writes in its picture, and nothing else.
    program_texts = svg_texts((tmp_path / "d.svg").read_text())
    assert placed <= {t.replace("&#176;", "\u00b0") for t in program_texts}
    for name in ("FCC_A1", "LIQUID", "HCP_A3", "FCC_A1 + LIQUID"):
        assert name in placed
    # One patch per piece of every field, in the field's colour.
    patches = [p for p in ax.patches if isinstance(p, Polygon)]
    assert len(patches) == sum(len(f["polygons"]) for f in layout["fields"])
    assert ax.get_title() == "\n".join(layout["title"])
    assert ax.get_xlabel() == layout["x_label"] == "x(Zn), mole fraction"
    plt.close("all")


def test_to_pandas():
    d = ba.RegularSolution().diagram(T=(800, 1500, 1))
    frame = d.to_pandas()
    assert list(frame.columns) == ["T", "region", "x_left", "x_right", "left_phase", "right_phase"]
    assert len(frame) == len(d.temperature)
    assert set(frame["region"]) == {"alpha", "beta", "beta+alpha"}
    assert frame.loc[frame["T"] == 1000, "x_left"].item() == d.left[d.temperature == 1000].item()
