"""Reads what a test needs of a shell link (.lnk) file: the target's local
path, the description and the working directory."""

import struct

HEADER_SIZE = 0x4C
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")
HAS_ID_LIST = 0x01
HAS_LINK_INFO = 0x02
HAS_NAME = 0x04
HAS_RELATIVE_PATH = 0x08
HAS_WORKING_DIR = 0x10
HAS_ARGUMENTS = 0x20
HAS_ICON_LOCATION = 0x40
IS_UNICODE = 0x80
VOLUME_AND_LOCAL_PATH = 0x01


def _c_string(data, at):
    end = data.index(b"\0", at)
    return data[at:end].decode("latin-1")


def read_link(data):
    """{"target", "description", "working_dir"} of a link, or raises
    ValueError when the data is not a shell link."""
    if len(data) < HEADER_SIZE or struct.unpack_from("<I", data, 0)[0] != HEADER_SIZE:
        raise ValueError("no shell link header")
    if data[4:20] != LINK_CLSID:
        raise ValueError("not the shell link class")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = HEADER_SIZE
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    link = {"target": None, "description": None, "working_dir": None}
    if flags & HAS_LINK_INFO:
        info_size, _, info_flags, _, local_offset = struct.unpack_from("<IIIII", data, at)
        if info_flags & VOLUME_AND_LOCAL_PATH:
            link["target"] = _c_string(data, at + local_offset)
        at += info_size
    unicode = bool(flags & IS_UNICODE)
    for flag, key in ((HAS_NAME, "description"), (HAS_RELATIVE_PATH, None),
                      (HAS_WORKING_DIR, "working_dir"), (HAS_ARGUMENTS, None),
                      (HAS_ICON_LOCATION, None)):
        if not flags & flag:
            continue
        count = struct.unpack_from("<H", data, at)[0]
        at += 2
        size = count * 2 if unicode else count
        text = data[at:at + size].decode("utf-16-le" if unicode else "latin-1")
        at += size
        if key:
            # Some writers count a final NUL in.
            link[key] = text.rstrip("\0")
    return link
