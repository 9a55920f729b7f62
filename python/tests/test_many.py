"""map_many: the same diagrams, in the same order, mapped here, in a
process pool or on a dask.distributed cluster, with a failing item reported
by its index and the others delivered."""

import numpy as np
import pytest

import binary_alloy as ba

T = (800, 1500, 1)


def parameter_sets(n):
    """The sample set with L_alpha and L_beta varied: lenses, gaps and
    three-phase lines among them."""
    rng = np.random.default_rng(24)
    sets = []
    for L_alpha, L_beta in zip(rng.uniform(-5000, 30000, n), rng.uniform(-5000, 30000, n)):
        sets.append([L_alpha, L_beta, 0, 0, 0, 0, 10000, -12.5, 15000, -10])
    return sets


def same(a, b):
    assert len(a) == len(b)
    for x, y in zip(a, b):
        assert type(x) is type(y)
        if isinstance(x, ba.ItemError):
            assert (x.index, x.error) == (y.index, y.error)
            continue
        assert x.table == y.table and x.events == y.events
        np.testing.assert_array_equal(x.left, y.left)
        np.testing.assert_array_equal(x.right, y.right)


@pytest.fixture(scope="module")
def items():
    items = parameter_sets(40)
    items[7] = [1e13] + items[7][1:]          # beyond the magnitudes mapped
    items[23] = items[23][:9]                 # nine numbers
    items.insert(30, ba.RegularSolution())    # a model as well as numbers
    return items


@pytest.fixture(scope="module")
def serial(items):
    return ba.map_many(items, T=T, processes=1)


def test_serial_results_are_each_items_diagram(items, serial):
    assert len(serial) == len(items)
    failed = [r for r in serial if isinstance(r, ba.ItemError)]
    assert [(r.index, r.error) for r in failed] == [
        (7, "EngineError: L_alpha: 1e+13 is out of range (magnitudes up to 1e+12 are mapped)"),
        (23, "ValueError: give the ten parameters of the model, not 9"),
    ]
    assert serial[30] == ba.RegularSolution().diagram(T)
    assert serial[0] == ba.RegularSolution.from_parameters(items[0]).diagram(T)
    assert serial[39].temperature.size > 0
    # The parameter sets give fields of several kinds.
    regions = set()
    for r in serial:
        if not isinstance(r, ba.ItemError):
            regions |= set(r.region)
    assert {"alpha+alpha", "beta+alpha"} <= regions


def test_process_pool_equals_serial(items, serial):
    same(ba.map_many(items, T=T), serial)
    same(ba.map_many(items, T=T, processes=2, batch=3), serial)


def test_local_cluster_equals_serial(items, serial):
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, host="127.0.0.1", processes=True,
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        same(ba.map_many(items, T=T, client=client), serial)
        same(ba.map_many(items, T=T, client=client, batch=1), serial)


def test_nothing_to_map():
    assert ba.map_many([], T=T) == []
