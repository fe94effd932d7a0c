"""The record that AddTCPPort gives the Standard TCP/IP monitor is the one that Python's struct builds."""

import pathlib
import struct
import tempfile

from rig import run_routine, windows_path


def port_data(name, address, protocol, port_number):
    text = lambda value, units: value.encode("utf-16-le").ljust(units * 2, b"\0")
    return struct.pack(
        "<128sIIII98s66sI66s32s540s2xIII",
        text(name, 64), 1, protocol, 964, 0, text(address, 49), b"", 0, b"", b"", b"", port_number, 0, 0)


assert len(port_data("", "", 0, 0)) == 964
long_name = "P" * 70
with tempfile.TemporaryDirectory() as folder:
    out = pathlib.Path(folder, "record")
    run_routine("AddTcpPort", "192.168.0.7", "", windows_path(out))
    assert out.read_bytes() == port_data("V_192_168_0_7", "192.168.0.7", 1, 9100)
    # LPR sets neither protocol nor port number; the name is cut to 63 units.
    run_routine("AddTcpPort", "printer1.example", long_name, windows_path(out))
    assert out.read_bytes() == port_data(long_name[:63], "printer1.example", 0, 0)
