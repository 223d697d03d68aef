"""Small RIRAZO archives written by the tests themselves, and running qxeng."""
import os
import subprocess
import tempfile

SIGNATURE = b"RIRAZO DATA FILE!! VER 1.00 <<<>>>"
DOS_NOON = 12 << 11
DOS_1995_06_15 = (15 << 9) | (6 << 5) | 15


def member(name, data, nm1=13, size_of_file=None, start_from=0,
           tartime=DOS_NOON, tardate=DOS_1995_06_15):
    if isinstance(name, str):
        name = name.encode("latin-1")
    return dict(name=name, data=data, nm1=nm1,
                size_of_file=len(data) if size_of_file is None else size_of_file,
                start_from=start_from, tartime=tartime, tardate=tardate)


def archive(members):
    out = bytearray()
    for i, m in enumerate(members):
        numbers = "1 3 %d %d %d %d %d 32 %d" % (m["nm1"], len(m["data"]), m["size_of_file"],
                                                m["tartime"], m["tardate"], m["start_from"])
        out += SIGNATURE + b"\r\n" + m["name"] + b"\r\n" + numbers.encode() + b"\r\n"
        out += m["data"]
        flags = b"0001" if i + 1 == len(members) else b"0000"
        out += str(len(m["data"])).encode() + b" " + flags + b"\0\r\n"
    return bytes(out)


def members_of(path):
    """(name, numbers, stored bytes) of every member of a RIRAZO file."""
    with open(path, "rb") as f:
        d = f.read()
    i = 0
    while i < len(d):
        name_at = d.index(b"\r\n", i) + 2
        nums_at = d.index(b"\r\n", name_at) + 2
        data_at = d.index(b"\r\n", nums_at) + 2
        # Only the nine numbers: the tagged fields after them are ours.
        numbers = [int(x) for x in d[nums_at:data_at - 2].split()[:9]]
        size = numbers[3]
        yield d[name_at:nums_at - 2], numbers, d[data_at:data_at + size]
        i = d.index(b"\r\n", data_at + size) + 2


def qxeng():
    return os.path.join(os.environ["QX_BIN"], "qxeng")


def source_dir():
    return os.environ["QX_SOURCE"]


def run_x(args, answers="", **kw):
    """Runs qxeng x with answers (text or bytes) on its standard input."""
    data = answers if isinstance(answers, bytes) else answers.encode()
    return subprocess.run([qxeng(), "x"] + list(args), input=data,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, **kw)


class Scratch:
    """A scratch directory with its own temporary directory for the engine."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="qx_e2e_extract_")
        self.tmp = os.path.join(self.dir, "tmp")
        os.mkdir(self.tmp)
        self.env = dict(os.environ, TEMP=self.tmp)
        return self

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def write(self, name, data):
        p = self.path(name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data)
        return p

    def __exit__(self, *exc):
        subprocess.run(["rm", "-rf", self.dir])
        return False
