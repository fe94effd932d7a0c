"""cabextract unpacks a stored state, footer and all, to the bytes that went in."""

import pathlib
import random
import struct
import subprocess
import tempfile

from rig import run_routine, windows_path

plain = bytes(random.Random(1).choices(b"abcdefgh", k=100_000))
with tempfile.TemporaryDirectory() as folder:
    source, state = pathlib.Path(folder, "plain"), pathlib.Path(folder, "state")
    source.write_bytes(plain)
    run_routine("StoreFile", windows_path(source), windows_path(state))

    assert state.read_bytes()[-13:] == struct.pack(">Bii4s", 2, -1, len(plain), b"COM5")
    assert subprocess.run(["cabextract", "-q", "-p", state], check=True, stdout=subprocess.PIPE).stdout == plain
