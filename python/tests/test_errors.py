"""Databases the engine refuses: Python exceptions carrying the programs'
own one-line messages, FILE:LINE first for a malformed file."""

import pytest

import binary_alloy as ba
from conftest import TDB

MALFORMED = [
    # (text, line, the reason's start)
    ("ELEMENT PB FCC_A1 207.2 0 0 !\nPHASE LIQUID % 1 one !\n", 2, "PHASE LIQUID"),
    ("ELEMENT PB FCC_A1 207.2 0 0 !\nELEMENT SN BCT_A5 118.71 0 0 !\nFUNCTION F 298.15 +1; 600 N\n"
     "FUNCTION G 298.15 +2; 600 N !\n", 4, "FUNCTION starts inside FUNCTION F (line 3): '!' missing"),
    ("ELEMENT PB FCC_A1 207.2 0 0 !\n\n\nFROBNICATE X !\n", 4, ""),
]


@pytest.mark.parametrize("text,line,reason", MALFORMED)
def test_malformed_database_raises_with_file_and_line(run_diagram, tmp_path, text, line, reason):
    path = tmp_path / "broken.tdb"
    path.write_text(text)
    with pytest.raises(ba.DatabaseError) as caught:
        ba.Database(path)
    error = caught.value
    assert (error.filename, error.lineno) == (str(path), line)
    assert str(error).startswith(f"{path}:{line}: {reason}")
    # The diagram program's own message for the same file.
    status, _, err = run_diagram("--tdb", path, "--components", "PB,SN")
    assert status == 1 and err == f"binary-alloy-diagram: {error}\n"


@pytest.mark.parametrize("components,phases,T,message", [
    (("PB", "ZN"), None, (300, 700, 1), "no element ZN in the database (elements: PB, SN)"),
    (("PB", "SN"), ["LIQUID", "HCP_A3"], (300, 700, 1), "no phase HCP_A3 in the database"),
    (("PB", "SN"), None, (300, 2500, 1),
     "phase LIQUID: parameter G(LIQUID,PB;0) is defined from 298.15 K to 2100 K, not at 2500 K (T)"),
    (("PB", "SN"), None, (700, 300, 1), "T to: 300 K is below T from 700 K"),
])
def test_refused_systems_and_temperatures(components, phases, T, message):
    db = ba.Database(TDB / "pb_sn.tdb")
    with pytest.raises(ba.DatabaseError, match=None) as caught:
        db.diagram(components, T=T, phases=phases)
    assert str(caught.value).endswith(message)


def test_unsupported_phase_is_named_with_its_line():
    db = ba.Database(TDB / "ag_cu_ni.tdb")
    with pytest.raises(ba.DatabaseError) as caught:
        db.diagram(("CU", "NI"), T=(1300, 1400, 10))
    assert caught.value.lineno == 77
    assert "phase NI3_ORDERED" in str(caught.value) and str(caught.value).endswith("with phases=[...]")
    # Leaving it out maps the rest.
    assert db.diagram(("CU", "NI"), T=(1300, 1400, 10), phases=["LIQUID", "FCC_A1"]).temperature.size


def test_missing_file():
    with pytest.raises(ba.DatabaseError, match="none.tdb: cannot open: No such file or directory"):
        ba.Database(TDB / "none.tdb")


def test_database_contents_and_pickling():
    import pickle
    db = ba.Database(TDB / "ag_cu_ni.tdb")
    assert db.elements == ["AG", "CU", "NI"] or set(db.elements) >= {"AG", "CU", "NI"}
    assert "LIQUID" in db.phases and "NI3_ORDERED" in db.phases
    again = pickle.loads(pickle.dumps(db))
    assert again.path == db.path and again.phases == db.phases


def test_a_slip_is_read_with_the_programs_warning(run_diagram, fixture_copy, tmp_path):
    # The last command ended by the end of the file instead of '!'.
    path = fixture_copy("pb_sn.tdb")
    text = path.read_text().rstrip()
    assert text.endswith("!")
    path.write_text(text[:-1] + "\n")
    status, _, err = run_diagram("--tdb", path.name, "--components", "PB,SN", "--from", 400, "--to", 500)
    assert status == 0
    program_warnings = [line[len("binary-alloy-diagram: warning: "):] for line in err.splitlines()]
    assert program_warnings
    with pytest.warns(ba.DatabaseWarning) as caught:
        ba.Database(path).diagram(("PB", "SN"), T=(400, 500, 1))
    assert [str(w.message).replace(str(path), path.name) for w in caught] == program_warnings
