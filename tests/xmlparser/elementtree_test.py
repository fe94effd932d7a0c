"""What the parser saves, and what a sink receives in either form, is read back the same by Python's ElementTree."""

import pathlib
import tempfile
import xml.etree.ElementTree as ElementTree

from rig import run_routine, windows_path

MARKUP = "<a href=\"x\">&amp; 'quoted'</a>"
TEXT = "Gr\u00fc\u00dfe \u2013 \u6771\u4eac \U0001F600"
CONTENT = "1 < 2 && 3 > 2 \u00e9\u00e8 \u20ac"

with tempfile.TemporaryDirectory() as folder:
    saved, sunk, legible = (pathlib.Path(folder, name) for name in ("saved.xml", "sunk.xml", "legible.xml"))
    run_routine("SaveMarkedUpTree", windows_path(saved), windows_path(sunk), windows_path(legible))

    for path in (saved, sunk):
        data = path.read_bytes()
        assert not data.endswith(b"\r\n"), path
        root = ElementTree.fromstring(data)
        assert root.tag == "root"
        assert [child.tag for child in root] == ["item", "empty"]
        item = root[0]
        assert item.attrib == {"markup": MARKUP, "text": TEXT}, item.attrib
        assert item.text == CONTENT, item.text
        assert len(item) == 0 and root[1].text is None and not root[1].attrib
    assert saved.read_bytes() == sunk.read_bytes()

    data = legible.read_bytes()
    assert data.startswith(b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'), data[:80]
    assert not data.endswith(b"\r\n")
    root = ElementTree.fromstring(data)
    assert root.tag == "root" and [child.tag for child in root] == ["item"]
    assert root[0].attrib == {"markup": "<&>\"'", "text": "\u00fc\u6771\U0001F600"}
    assert [child.tag for child in root[0]] == ["leaf"]
