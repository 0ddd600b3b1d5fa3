"""Prints a MAT v7.3 file as JSON, read with h5py alone and MATLAB's own
attributes followed (MATLAB_class, MATLAB_empty, MATLAB_fields, the cells'
object references), so that a test compares each variable's class, size and
bytes with what MATLAB would load. Usage: mat73_dump.py FILE.mat"""
import json
import sys

import h5py

# The bytes of each class as MATLAB holds them (char: UTF-16 code units).
STORED = {"double": "<f8", "single": "<f4", "int64": "<i8", "int16": "<i2",
          "uint8": "u1", "char": "<u2"}


def text(attribute):
    return attribute.decode() if isinstance(attribute, bytes) else str(attribute)


def value(file, node):
    matlab_class = text(node.attrs["MATLAB_class"])
    if isinstance(node, h5py.Group):
        names = [b"".join(name).decode() for name in node.attrs["MATLAB_fields"]]
        return {"class": "struct", "names": names,
                "fields": {name: value(file, node[name]) for name in names}}
    data = node[()]
    if node.attrs.get("MATLAB_empty", 0):
        size = [int(d) for d in data]
        if matlab_class == "cell":
            return {"class": "cell", "size": size, "items": []}
        return {"class": matlab_class, "size": size, "hex": ""}
    # Stored with MATLAB's dimensions reversed, so C order is MATLAB's column-major order.
    size = list(reversed(data.shape))
    if matlab_class == "cell":
        return {"class": "cell", "size": size,
                "items": [value(file, file[reference]) for reference in data.reshape(-1)]}
    return {"class": matlab_class, "size": size,
            "hex": data.astype(STORED[matlab_class]).reshape(-1).tobytes().hex()}


def main(path):
    with h5py.File(path, "r") as file:
        names = sorted(name for name in file.keys() if name != "#refs#")
        json.dump({"class": "struct", "names": names,
                   "fields": {name: value(file, file[name]) for name in names}}, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
