"""Reads 10**6 raw sample datasets (96 samples, 3 temperatures) in one run
and prints seconds, medians of several runs, files in the page cache:

  floor   the file's bytes into one NumPy buffer (np.fromfile as uint8)
  peer    np.fromfile with a structured dtype of this fixed layout, and the
          columns a user then makes of it (Temperature in degrees, Time, e)
  ours    varnesk.read_columns, both dtypes; varnesk.records; varnesk.write
  threads two files read by two threads at once against one after the other

Usage: bench_read.py [datasets] (default 1000000); PYTHONPATH holds the
module (build/python)."""

import os
import statistics
import sys
import tempfile
import threading
import time

import numpy as np

import varnesk

SAMPLES = 96
# The newest version of a raw sample dataset, packed as the file holds it.
LAYOUT = np.dtype([("version", "<i4"), ("count", "<i4"), ("e", "<i2", (SAMPLES,)),
                   ("temperature_count", "<i2"), ("temperatures", "<i2", (3,)),
                   ("time", "<i8"), ("extra_short", "<i2"), ("extra_long", "<i4")])


def median_time(work, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def peer(path, double):
    records = np.fromfile(path, dtype=LAYOUT)
    temperature = records["temperatures"][:, 0] * 0.01  # as the format scales it
    if double:
        return temperature, records["time"].astype(np.float64), records["e"].astype(np.float64)
    return temperature, records["time"].copy(), records["e"].copy()


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    folder = tempfile.mkdtemp(prefix="varnesk-bench-")
    paths = [os.path.join(folder, "datasets_%d.bin" % k) for k in range(2)]
    rng = np.random.default_rng(7)
    columns = {"Temperature": np.round(rng.uniform(15, 30, n), 2),
               "Time": 1_700_000_000_000 + np.arange(n, dtype=np.int64) * 250,
               "e": rng.integers(-2000, 2000, (n, SAMPLES), dtype=np.int16),
               "TemperatureCount": np.full(n, 3.0), "Temperatures": np.full((n, 2), 22.0),
               "ExtraShort": np.zeros(n), "ExtraLong": np.zeros(n)}
    write_time = median_time(lambda: varnesk.write(paths[0], 0, columns), 1)
    varnesk.write(paths[1], 0, columns)
    size = os.path.getsize(paths[0])
    assert size == n * LAYOUT.itemsize, "the layout is not the file's"
    check = peer(paths[0], False)
    ours = varnesk.read_columns(paths[0], 0)
    assert np.array_equal(check[2], ours.e) and np.array_equal(check[1], ours.Time)
    assert np.array_equal(check[0], ours.Temperature)

    runs = 5
    print("%d datasets, %d samples each, %.0f MB; medians of %d runs" % (n, SAMPLES, size / 1e6,
                                                                        runs))
    rows = [
        ("floor: np.fromfile of the bytes (uint8)",
         lambda: np.fromfile(paths[0], dtype=np.uint8)),
        ("peer: np.fromfile, structured dtype, native columns", lambda: peer(paths[0], False)),
        ("ours: varnesk.read_columns, native", lambda: varnesk.read_columns(paths[0], 0)),
        ("peer: np.fromfile, structured dtype, double columns", lambda: peer(paths[0], True)),
        ("ours: varnesk.read_columns, double",
         lambda: varnesk.read_columns(paths[0], 0, dtype="double")),
        ("ours: varnesk.read_index", lambda: varnesk.read_index(paths[0], 0)),
    ]
    for name, work in rows:
        print("  %-56s %6.3f s" % (name, median_time(work, runs)))

    def records():
        with varnesk.records(paths[0], 0) as each:
            for k, _ in enumerate(each):
                if k == 99_999:
                    break

    print("  %-56s %6.3f s" % ("ours: varnesk.records, the first 10^5 (one dict each)",
                               median_time(records, 3)))
    print("  %-56s %6.3f s" % ("ours: varnesk.write of the native columns (once)", write_time))

    def serial():
        for path in paths:
            varnesk.read_columns(path, 0)

    def threaded():
        threads = [threading.Thread(target=varnesk.read_columns, args=(path, 0))
                   for path in paths]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

    print("  %-56s %6.3f s" % ("two files, one after the other", median_time(serial, runs)))
    print("  %-56s %6.3f s" % ("two files, two threads at once", median_time(threaded, runs)))
    for path in paths:
        os.remove(path)
    os.rmdir(folder)


if __name__ == "__main__":
    main()
