"""Small RIRAZO archives (support/rirazo.py), running qxeng x, and a scratch
directory of the extraction tests."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from rirazo import DOS_1995_06_15, DOS_NOON, SIGNATURE, archive, member, parse  # noqa: E402,F401


def members_of(path):
    """(name, numbers, stored bytes) of every member of a RIRAZO file."""
    for e in parse(path):
        yield e.raw_name, e.numbers, e.data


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
