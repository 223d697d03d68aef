"""Running a program without root's power over every file, for the tests
that need a file or directory the program must not be able to touch."""
import os
import shutil


def as_other_user():
    """A prefix that runs a command as an ordinary user (nobody), [] when the
    tests run as one already, or None when there is no way to drop root's
    rights."""
    if os.geteuid() != 0:
        return []
    if not shutil.which("setpriv"):
        return None
    return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
