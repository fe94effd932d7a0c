"""The openssl command reads what the wrapper writes, and the reverse."""

import pathlib
import random
import subprocess
import tempfile

from rig import run_routine, windows_path

# What the routine's pass phrase becomes in code page 1252.
COMMAND = ["openssl", "enc", "-aes-256-cbc", "-md", "sha256", "-pass", b"pass:caf\xe9 ?"]


def openssl(direction, data):
    return subprocess.run([*COMMAND, direction], input=data, capture_output=True, check=True).stdout


def wrapper(direction, data):
    with tempfile.TemporaryDirectory() as folder:
        file = pathlib.Path(folder, "data")
        file.write_bytes(data)
        run_routine("EncryptOrDecryptAFile", direction, windows_path(file))
        return file.read_bytes()


for length in (16, 100_001):
    plain = random.Random(length).randbytes(length)
    assert openssl("-d", wrapper("encrypt", plain)) == plain
    assert wrapper("decrypt", openssl("-e", plain)) == plain
