"""A framed file is Python's struct and zlib.crc32 around the payload, both ways; a compressed payload is a state."""

import pathlib
import random
import struct
import subprocess
import tempfile
import zlib

from rig import run_routine, windows_path


def frame(payload, flags):
    return struct.pack("<II", zlib.crc32(payload), flags) + payload


def letters(seed, count):
    return bytes(random.Random(seed).choices(b"abcdefghijklmnop", k=count))


data = random.Random(1).randbytes(100_001)
with tempfile.TemporaryDirectory() as folder:
    plain, framed, out, cabinet = (pathlib.Path(folder, name) for name in ("plain", "framed", "out", "state.cab"))
    plain.write_bytes(data)

    run_routine("WriteFrame", "crc", windows_path(plain), windows_path(framed))
    assert framed.read_bytes() == frame(data, 0)

    run_routine("WriteFrame", "compressed", windows_path(plain), windows_path(framed))
    stored = framed.read_bytes()
    state = stored[8:]
    assert stored == frame(state, 1)
    assert state[-13:] == struct.pack(">BiI", 2, -1, len(data)) + b"COM5"
    cabinet.write_bytes(state[:-13])
    assert subprocess.check_output(["cabextract", "-q", "-p", cabinet]) == data

    framed.write_bytes(frame(data, 7))
    run_routine("ReadFrame", "crc", windows_path(framed), windows_path(out))
    assert out.read_bytes() == data

    # An older writer's zlib state, with either old footer.
    old = letters(2, 30_000)
    for footer in (struct.pack(">iI", 5, len(old)) + b"COM4", struct.pack(">I", len(old)) + b"COMP"):
        framed.write_bytes(frame(zlib.compress(old) + footer, 1))
        run_routine("ReadFrame", "compressed", windows_path(framed), windows_path(out))
        assert out.read_bytes() == old
