"""RIRAZO archives written and read by the tests themselves, byte by byte as
the format lays them out: a signature line, the member's name, a line of nine
header numbers, the stored bytes, and a trailer "LENGTH FLAGS\\0" (flags 0001
on the last member of a set)."""

import zlib

SIGNATURE = b"RIRAZO DATA FILE!! VER 1.00 <<<>>>"
DOS_NOON = 12 << 11
DOS_1995_06_15 = (15 << 9) | (6 << 5) | 15


def member(name, data, nm1=13, size_of_file=None, start_from=0,
           tartime=DOS_NOON, tardate=DOS_1995_06_15, attr=32, fields=""):
    """One member to write: name as text (latin-1) or bytes; fields are our
    extension fields as the header line carries them after the nine numbers
    ("m=40755 l=target"); the header check that extension fields need is
    added to them."""
    if isinstance(name, str):
        name = name.encode("latin-1")
    return dict(name=name, data=data, nm1=nm1,
                size_of_file=len(data) if size_of_file is None else size_of_file,
                start_from=start_from, tartime=tartime, tardate=tardate, attr=attr, fields=fields)


def archive(members, last=True):
    """The bytes of an archive of members (see member); the last member's
    trailer marks the end of the set when last is true."""
    out = bytearray()
    for i, m in enumerate(members):
        numbers = "1 3 %d %d %d %d %d %d %d" % (m["nm1"], len(m["data"]), m["size_of_file"],
                                                m["tartime"], m["tardate"], m.get("attr", 32),
                                                m["start_from"])
        if m.get("fields"):
            numbers += " " + m["fields"]
            covered = SIGNATURE + b"\r\n" + m["name"] + b"\r\n" + numbers.encode()
            numbers += " h=%08x" % zlib.crc32(covered)
        out += SIGNATURE + b"\r\n" + m["name"] + b"\r\n" + numbers.encode() + b"\r\n"
        out += m["data"]
        flags = b"0001" if last and i + 1 == len(members) else b"0000"
        out += str(len(m["data"])).encode() + b" " + flags + b"\0\r\n"
    return bytes(out)


class Entry:
    """One member part as read: its header numbers, name, stored bytes and
    where it lies in the file."""

    def __init__(self, raw_name, numbers, data, start, end, header_length, flags):
        self.raw_name = raw_name
        self.name = raw_name.decode("latin-1")
        self.numbers = numbers
        (self.level, self.os_kind, self.nm1, self.length, self.size_of_file,
         self.tartime, self.tardate, self.attr, self.start_from) = numbers
        self.kind = self.nm1 & 0xFF
        self.size = self.length
        self.data = data
        self.start, self.end = start, end  # byte range of the entry in its file
        self.header_length = header_length
        self.flags = flags                 # the trailer's four flag digits, as text
        self.last = int(flags, 16) & 1 == 1
        self.fields = {}                   # our extension fields by letter


def parse(source, start=0):
    """The entries of an archive (a path or its bytes) from offset start to
    the end of the data. Raises ValueError at any byte that is not part of a
    complete entry."""
    if isinstance(source, (bytes, bytearray)):
        d, what = bytes(source), "archive"
    else:
        with open(source, "rb") as f:
            d, what = f.read(), source
    entries = []
    i = start
    while i < len(d):
        begin = i

        def line(at):
            end = d.find(b"\r\n", at)
            if end < 0:
                raise ValueError("%s: line at %d does not end" % (what, at))
            return d[at:end], end + 2

        sig, i = line(i)
        if sig != SIGNATURE:
            raise ValueError("%s: no signature at %d" % (what, begin))
        name, i = line(i)
        nums, i = line(i)
        # Nine numbers, then our tagged fields ("c=1a2b3c4d"), which a
        # reader of the plain format never looks at.
        words = nums.split()
        try:
            numbers = [int(x) for x in words[:9]]
        except ValueError:
            raise ValueError("%s: header numbers %r at %d" % (what, nums, begin))
        if len(numbers) != 9:
            raise ValueError("%s: %d header numbers at %d" % (what, len(numbers), begin))
        fields = {}
        for w in words[9:]:
            if len(w) < 2 or w[1:2] != b"=" or not w[:1].islower():
                raise ValueError("%s: extension field %r at %d" % (what, w, begin))
            fields[w[:1].decode()] = w[2:].decode("latin-1")
        header_length = i - begin
        data = d[i:i + numbers[3]]
        if numbers[3] < 0 or len(data) != numbers[3]:
            raise ValueError("%s: data cut at %d" % (what, begin))
        i += numbers[3]
        trailer, i = line(i)
        length, _, rest = trailer.partition(b" ")
        if not length.isdigit() or int(length) != numbers[3] or len(rest) != 5 or rest[4:] != b"\0":
            raise ValueError("%s: bad trailer at %d" % (what, begin))
        e = Entry(name, numbers, data, begin, i, header_length, rest[:4].decode())
        e.fields = fields
        entries.append(e)
    return entries
