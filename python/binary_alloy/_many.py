"""Many diagrams at once: in a process pool on this machine, or on a
dask.distributed cluster."""

import os
from concurrent.futures import ProcessPoolExecutor

from ._regular import RegularSolution


class ItemError(Exception):
    """An item of map_many that could not be mapped: .index in the list,
    .item as given and .error, the reason in one line."""

    def __init__(self, index, item, error):
        super().__init__(f"item {index}: {error}")
        self.index = index
        self.item = item
        self.error = error

    def __reduce__(self):
        return (ItemError, (self.index, self.item, self.error))

    def __eq__(self, other):
        return isinstance(other, ItemError) and (self.index, self.error) == (other.index, other.error)

    __hash__ = Exception.__hash__


def _model(item):
    if isinstance(item, RegularSolution):
        return item
    if isinstance(item, dict):
        return RegularSolution(**item)
    return RegularSolution.from_parameters(item)


def _map_batch(batch, T):
    """Maps (index, item) pairs, one diagram each, with one thread each (the
    pool or the cluster shares the cores out)."""
    out = []
    for index, item in batch:
        try:
            out.append(_model(item).diagram(T, threads=1))
        except Exception as error:  # every failure is the item's, reported with its index
            out.append(ItemError(index, item, f"{type(error).__name__}: {error}"))
    return out


def _batches(items, size):
    indexed = list(enumerate(items))
    return [indexed[k:k + size] for k in range(0, len(indexed), size)]


def map_many(items, T=(800.0, 1500.0, 1.0), client=None, processes=None, batch=None):
    """The phase diagrams of many regular-solution models, in order.

    items      RegularSolution objects, sequences of the ten parameters in
               the order of Input_Values.txt, or dicts of RegularSolution's
               keyword arguments
    T          (lowest, highest, step) in K, for every item
    client     a dask.distributed Client: the items are mapped on its
               cluster; None: in a pool of `processes` processes on this
               machine (default: one per core; 1 maps them here, one after
               the other)
    batch      items per task (default: about four tasks per worker)

    Returns a list with one entry per item: its Diagram, or an ItemError
    (with the item's index and the reason) where it could not be mapped;
    the other items are delivered all the same.  The results are the same
    however the work is shared out.
    """
    items = list(items)
    T = tuple(float(v) for v in T)
    if not items:
        return []
    if client is not None:
        workers = max(1, sum(client.nthreads().values()))
    else:
        workers = processes or os.cpu_count() or 1
    size = batch or max(1, -(-len(items) // (workers * 4)))
    batches = _batches(items, size)

    if client is None and workers == 1:
        parts = [_map_batch(b, T) for b in batches]
    elif client is None:
        with ProcessPoolExecutor(max_workers=workers) as pool:
            futures = [pool.submit(_map_batch, b, T) for b in batches]
            parts = [_collect(f.result, b) for f, b in zip(futures, batches)]
    else:
        futures = client.map(_map_batch, batches, T=T, pure=False)
        parts = [_collect(f.result, b) for f, b in zip(futures, batches)]
    return [result for part in parts for result in part]


def _collect(result, batch):
    """A batch's results, or each of its items failed with the reason the
    whole batch failed (a worker that died)."""
    try:
        return result()
    except Exception as error:
        return [ItemError(index, item, f"{type(error).__name__}: {error}") for index, item in batch]
