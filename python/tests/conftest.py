"""What the module's tests share: the programs they are compared with, the
database fixtures, and a scratch folder to run the programs in."""

import os
import subprocess
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
TDB = Path(os.environ.get("TDB_DATA_DIR", HERE.parents[1] / "tests" / "data" / "tdb"))


def program(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.skip(f"{variable} is not set: run the tests through ctest (make test)")
    return path


@pytest.fixture
def run_diagram(tmp_path):
    """Runs binary-alloy-diagram in tmp_path; returns (status, stdout, stderr)."""
    exe = program("BINARY_ALLOY_DIAGRAM")

    def run(*args):
        done = subprocess.run([exe, *map(str, args)], cwd=tmp_path, capture_output=True, text=True,
                              timeout=120)
        return done.returncode, done.stdout, done.stderr

    return run


@pytest.fixture
def run_console(tmp_path):
    """Runs binary-alloy in tmp_path with the answers typed ahead."""
    exe = program("BINARY_ALLOY_CONSOLE")

    def run(answers):
        done = subprocess.run([exe], cwd=tmp_path, input=answers, capture_output=True, text=True,
                              timeout=120)
        return done.returncode, done.stdout, done.stderr

    return run


@pytest.fixture
def fixture_copy(tmp_path):
    """Copies a database fixture into tmp_path under its own name, so that
    the program and the module see the same file name."""

    def copy(name):
        target = tmp_path / name
        target.write_bytes((TDB / name).read_bytes())
        return target

    return copy
