"""What the tests compare: a record of the columns in the form of the tool's
JSON, and values equal with NaN equal to NaN."""

import json
import math
import subprocess

import numpy as np


def dump(tool, path, op):
    """The tool's records of the file, decoded, and whether it read to the
    end."""
    run = subprocess.run([tool, "dump", "--op", str(op), path], capture_output=True, text=True)
    assert run.returncode in (0, 1), run.stderr
    return [json.loads(line) for line in run.stdout.splitlines()], run.returncode == 0


def plain(value):
    """NumPy values as Python's: arrays as nested lists, scalars as numbers."""
    if isinstance(value, np.ndarray):
        return plain(value.tolist())
    if isinstance(value, np.generic):
        return value.item()
    if isinstance(value, dict):
        return {name: plain(item) for name, item in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(item) for item in value]
    return value


def row(columns, k, like):
    """Record k of columns as the dict the tool's JSON gives, its nesting
    taken from like (the tool's record): a list of items of one field is
    that field's column."""
    record = {}
    for name, value in columns.items():
        if isinstance(value, dict):
            record[name] = row(value, k, like[name])
            continue
        entry = value[k]
        if isinstance(like[name], list) and like[name] and isinstance(like[name][0], dict):
            record[name] = items(entry, like[name])
        elif isinstance(like[name], list) and not like[name] and isinstance(entry, dict):
            record[name] = []
        else:
            record[name] = plain(entry)
    return record


def items(entry, like):
    if isinstance(entry, dict):
        return [row(entry, j, like[j]) for j in range(len(like))]
    (field,) = like[0].keys()
    return [{field: plain(item)} for item in entry]


def same(a, b):
    """Equal values, numbers as doubles (NaN equal to NaN; the tool prints -0 as 0)."""
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    numbers = (int, float)
    if isinstance(a, numbers) and isinstance(b, numbers):
        # As the doubles the tool prints: a time beyond 2**53 is its nearest.
        a, b = float(a), float(b)
        if math.isnan(a) or math.isnan(b):
            return math.isnan(a) and math.isnan(b)
        return a == b
    return type(a) is type(b) and a == b


def count(columns):
    for value in columns.values():
        return count(value) if isinstance(value, dict) else len(value)
    return 0
