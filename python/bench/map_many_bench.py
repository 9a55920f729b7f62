"""Times map_many on 1000 regular-solution diagrams of 700 temperatures each:
one after the other in this process, in a process pool, and on a
dask.distributed LocalCluster of two workers on 127.0.0.1.

    PYTHONPATH=build/python /usr/bin/python3 python/bench/map_many_bench.py [--items N] [--runs R]

Prints the wall time of each way (the best and the median of the runs), the
cluster's start-up apart, the processor time all processes spent on it (this
process, the pool's processes, the cluster's workers; on a machine shared
with other work the wall time depends on them, the processor time much
less), and checks that every way gives the same diagrams.
"""

import argparse
import os
import resource
import statistics
import time

import numpy as np

import binary_alloy as ba

T = (800.0, 1499.0, 1.0)  # 700 temperatures


def parameter_sets(n):
    rng = np.random.default_rng(1000)
    return [[a, b, 0, 0, 0, 0, 10000, -12.5, 15000, -10]
            for a, b in zip(rng.uniform(-5000, 30000, n), rng.uniform(-5000, 30000, n))]


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(runs, work, other_cpu=children_cpu):
    """The result, the wall times and the processor times (this process and
    other_cpu's) of each run."""
    times, cpu = [], []
    result = None
    for _ in range(runs):
        start, start_cpu, start_other = time.perf_counter(), time.process_time(), other_cpu()
        result = work()
        times.append(time.perf_counter() - start)
        cpu.append(time.process_time() - start_cpu + other_cpu() - start_other)
    return result, (times, cpu)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--items", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    items = parameter_sets(args.items)
    rows = []

    serial, times = timed(args.runs, lambda: ba.map_many(items, T=T, processes=1))
    rows.append(("serial, this process", times))
    pool, times = timed(args.runs, lambda: ba.map_many(items, T=T))
    rows.append((f"process pool ({os.cpu_count()} processes)", times))

    from distributed import Client, LocalCluster
    start = time.perf_counter()
    cluster = LocalCluster(n_workers=2, threads_per_worker=1, host="127.0.0.1", processes=True,
                           dashboard_address=None)
    client = Client(cluster)
    client.run(lambda: __import__("binary_alloy"))  # the module loaded on every worker
    startup = time.perf_counter() - start

    def workers_cpu():
        return sum(client.run(time.process_time).values())

    on_cluster, times = timed(args.runs, lambda: ba.map_many(items, T=T, client=client), workers_cpu)
    rows.append(("LocalCluster, 2 workers x 1 thread", times))
    client.close()
    cluster.close()

    def same(a, b):
        return all(x == y for x, y in zip(a, b)) and len(a) == len(b)

    assert same(serial, pool) and same(serial, on_cluster), "the ways gave different diagrams"
    rows_mapped = sum(len(d.temperature) for d in serial)
    print(f"{len(items)} diagrams x {int(round((T[1] - T[0]) / T[2])) + 1} temperatures "
          f"({rows_mapped} table rows), {args.runs} runs, load average {os.getloadavg()[0]:.1f}")
    print(f"{'':38} {'wall: best':>10} {'median':>8} {'CPU: best':>10} {'median':>8} {'CPU per diagram':>16}")
    for name, (times, cpu) in rows:
        print(f"{name:38} {min(times):9.2f}s {statistics.median(times):7.2f}s {min(cpu):9.2f}s "
              f"{statistics.median(cpu):7.2f}s {1000 * statistics.median(cpu) / len(items):13.2f} ms")
    print(f"LocalCluster start-up (not in the times above): {startup:.2f}s")
    print("identical results in all three ways: yes")


if __name__ == "__main__":
    main()
