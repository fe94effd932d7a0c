"""The Base64 encoder gives the digits of the openssl command, for every length up to 120 and every flag."""

import pathlib
import random
import subprocess
import tempfile

from rig import run_routine, windows_path

NO_PADDING, NO_LINE_BREAKS = 1, 2
LINE_BYTES = 57


def openssl(data):
    return subprocess.run(["openssl", "base64", "-A"], input=data, capture_output=True, check=True).stdout.strip()


def laid_out(digits, length, flags):
    if flags & NO_PADDING:
        digits = digits.rstrip(b"=")
    if flags & NO_LINE_BREAKS:
        return digits
    full_lines = length // LINE_BYTES
    return b"".join(digits[76 * n : 76 * n + 76] + b"\r\n" for n in range(full_lines)) + digits[76 * full_lines :]


data = random.Random(1).randbytes(120)
with tempfile.TemporaryDirectory() as folder:
    source, result = pathlib.Path(folder, "in"), pathlib.Path(folder, "out")
    source.write_bytes(data)
    run_routine("EncodeEveryLengthAsBase64", windows_path(source), windows_path(result))
    ours = iter(result.read_bytes().split(b"|"))

theirs = [openssl(data[:length]) for length in range(len(data) + 1)]
for flags in range(4):
    for length, digits in enumerate(theirs):
        assert next(ours) == laid_out(digits, length, flags), (length, flags)
