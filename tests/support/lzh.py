"""Level-0 LZH members around raw lh5 streams, so that other programs (lhasa,
bsdtar, 7-Zip) can check what our encoder writes."""
import struct

_CRC_TABLE = []
for _i in range(256):
    _c = _i
    for _ in range(8):
        _c = (_c >> 1) ^ 0xA001 if _c & 1 else _c >> 1
    _CRC_TABLE.append(_c)


def crc16(data):
    """The CRC of LZH headers: polynomial 0x8005 reflected (0xA001), start 0."""
    crc = 0
    for b in data:
        crc = (crc >> 8) ^ _CRC_TABLE[(crc ^ b) & 0xFF]
    return crc


def level0_member(name, method, packed, plain, dos_time=0, dos_date=0x5021, attr=0x20):
    """A level-0 header (its size and checksum bytes, then the fields) followed
    by the member's data. method is b"-lh5-" or b"-lh0-"; name is text."""
    raw_name = name.encode("latin-1")
    fields = (method + struct.pack("<IIHHBBB", len(packed), len(plain), dos_time, dos_date,
                                   attr, 0, len(raw_name))
              + raw_name + struct.pack("<H", crc16(plain)))
    return bytes([len(fields), sum(fields) & 0xFF]) + fields + packed
