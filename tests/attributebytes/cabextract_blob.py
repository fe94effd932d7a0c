"""A blob that the library wrote is a header, a cabinet that cabextract unpacks to the expected table, and a footer."""

import pathlib
import struct
import subprocess
import tempfile

import rig

VERSION = struct.pack("<4H", 5528, 1100, 0, 0)


def name_space(number, count):
    settings = b"ABRL" + b"".join(struct.pack("<BiBBi", 2, feature, 3, 0, 7 * feature) for feature in range(count))
    return struct.pack("<BiBBBi", 9, number, 11, 0, 0, len(settings)) + settings


expected = b"ABNS" + VERSION + b"ABILABRL" + name_space(1, 5000) + name_space(3, 2)

with tempfile.TemporaryDirectory() as folder:
    blob_file, cabinet = pathlib.Path(folder, "blob"), pathlib.Path(folder, "blob.cab")
    rig.run_routine("WriteBlob", rig.windows_path(blob_file))
    blob = blob_file.read_bytes()

    assert blob[:16] == struct.pack("<II", 16, 0x20070001) + VERSION
    assert blob[-13:] == struct.pack(">BiI", 2, -1, len(expected)) + b"COM5"
    cabinet.write_bytes(blob[16:-13])
    assert subprocess.check_output(["cabextract", "-q", "-p", cabinet]) == expected
