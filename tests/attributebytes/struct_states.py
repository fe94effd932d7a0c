"""Every kind of identifier and value, with nested lists, built with struct: the library reads these bytes, and
writes the same settings as exactly these bytes, with the identifiers in their order."""

import pathlib
import random
import struct
import tempfile

import rig

RAW_LIST_MAGIC = struct.pack("<I", 0x4C524241)
INDEXED_LIST_MAGIC = struct.pack("<I", 0x4C494241)


def counted(text):
    units = text.encode("utf-16-le")
    return struct.pack("<h", len(units) // 2) + units


def units_of(text):
    """The code units that names are compared by: up to the first zero unit, as unsigned numbers."""
    units = struct.unpack(f"<{len(text.encode('utf-16-le')) // 2}H", text.encode("utf-16-le"))
    return units[: units.index(0)] if 0 in units else units


# An identifier is its state and the key that orders it: its type code, then its content.
def number_id(code, number):
    return struct.pack("<Bi", code, number), (code, number)


def name_id(code, name):
    return struct.pack("<B", code) + counted(name), (code, units_of(name))


def feature(number):
    return number_id(2, number)


def new_feature(name):
    return name_id(3, name)


def value_id(number):
    return number_id(4, number)


def new_value(name):
    return name_id(5, name)


def item(index):
    return number_id(6, index)


def capability(feature_number, kind):
    return struct.pack("<Bhi", 7, kind, feature_number), (7, feature_number, kind)


def new_capability(name, kind):
    return struct.pack("<Bh", 8, kind) + counted(name), (8, units_of(name), kind)


def name_space(number):
    return number_id(9, number)


def value(code, content, specified=True):
    return struct.pack("<BB", code, 0 if specified else 1) + content


def option(identifier, specified=True):
    return value(2, identifier[0], specified)


def integer(number, specified=True):
    return value(3, struct.pack("<i", number), specified)


def string(text, specified=True):
    return value(4, counted(text), specified)


def boolean(flag, specified=True):
    return value(5, struct.pack("<?", flag), specified)


def int_range(low, high, specified=True):
    return value(6, struct.pack("<ii", low, high), specified)


def length_range(low, high, specified=True):
    """In thousandths of a millimetre."""
    return value(7, struct.pack("<ii", low, high), specified)


def length(thousandths, specified=True):
    return value(8, struct.pack("<i", thousandths), specified)


def resolution(cross_feed, feed, units, specified=True):
    return value(9, struct.pack("<iih", feed, cross_feed, units), specified)


def blob(data, specified=True):
    return value(10, struct.pack("<i", len(data)) + data, specified)


def raw_list(*elements):
    return RAW_LIST_MAGIC + b"".join(identifier[0] + content for identifier, content in elements)


def nested_list(kind, *elements):
    state = raw_list(*elements)
    return value(11, struct.pack("<Bi", kind, len(state)) + state)


def date_time(seconds, specified=True):
    return value(12, struct.pack("<q", seconds), specified)


settings = [
    (feature(-5), integer(-255, False)),
    (feature(0), date_time(0)),
    (feature(7), date_time(1500120000, False)),
    (feature(172), length(21000)),
    (new_feature("Fa\u00df"), string("\u20acuro")),
    (new_feature("Z"), integer(-(2**31))),
    (new_feature("a"), integer(2**31 - 1)),
    (new_feature("\uffff"), option(item(0))),
    (value_id(5970), boolean(True, False)),
    (new_value(""), int_range(-1, 99)),
    (item(0), option(value_id(5970))),
    (item(1), option(new_value("Sepia"))),
    (capability(1, 5), resolution(600, 1200, 1)),
    (capability(172, 3), length_range(2000, 25400)),
    (new_capability("ab", -1), blob(b"\x00\xff\x10")),
    (
        name_space(3),
        nested_list(0, (feature(2), integer(7)), (feature(1), nested_list(200, (item(0), option(feature(9)))))),
    ),
]
# The order is computed here from the rules, not taken from the way the list is written down.
random.Random(1).shuffle(settings)
expected = INDEXED_LIST_MAGIC + raw_list(*sorted(settings, key=lambda setting: setting[0][1]))

with tempfile.TemporaryDirectory() as folder:
    made, written = pathlib.Path(folder, "made"), pathlib.Path(folder, "written")
    made.write_bytes(expected)
    rig.run_routine("ReadAndWriteEverySetting", rig.windows_path(made), rig.windows_path(written))
    assert written.read_bytes() == expected, (written.read_bytes().hex(), expected.hex())
