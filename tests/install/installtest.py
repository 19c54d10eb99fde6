"""What the installation tests share: installing the build tree into a
temporary prefix, reading a desktop entry as the desktop does, taking stock of
a folder tree, and running commands as an unprivileged user.

Every test script is started as  SCRIPT BUILD_DIR [unittest arguments];
TARM_SOURCE_DIR names the repository.
"""

import gzip
import hashlib
import os
import pwd
import shutil
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("TARM_SOURCE_DIR") or os.path.normpath(os.path.join(HERE, "..", ".."))
BUILD_DIR = None

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# What the install puts outside the shipped data, relative to the prefix.
FIXED_FILES = sorted(
    ["bin/tarm",
     "libexec/tarm/tarm",
     "libexec/tarm/tarm-pagecheck",
     "share/applications/tarm.desktop",
     "share/doc/tarm/copyright",
     "share/man/man1/tarm.1.gz",
     "share/icons/hicolor/scalable/apps/tarm.svg",
     "share/tarm/data.sha256"] +
    ["share/icons/hicolor/%dx%d/apps/tarm.png" % (n, n) for n in ICON_SIZES])
DATA_ROOT = "share/tarm/data"
# The shipped data's SHA-256 sums, and the launcher's record of them in the
# user's data directory.
SUM_LIST = "share/tarm/data.sha256"
RECORD = ".shipped.sha256"


def take_build_dir():
    """Takes the build directory off the command line, leaving the rest to unittest."""
    global BUILD_DIR
    if len(sys.argv) < 2:
        sys.exit("usage: %s BUILD_DIR [unittest arguments]" % sys.argv[0])
    BUILD_DIR = os.path.abspath(sys.argv.pop(1))


def project_version():
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("CMAKE_PROJECT_VERSION:"):
                return line.split("=", 1)[1].strip()
    raise AssertionError("no project version in CMakeCache.txt")


def install(prefix, destdir=None):
    """cmake --install of the build tree; returns the finished process."""
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir is not None:
        env["DESTDIR"] = destdir
    return subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix],
                          env=env, capture_output=True, text=True)


def install_or_fail(prefix, destdir=None):
    done = install(prefix, destdir)
    if done.returncode != 0:
        raise AssertionError("cmake --install failed:\n" + done.stdout + done.stderr)
    return prefix


def shipped_data_files():
    """The repository's data/ folder: relative path -> bytes."""
    root = os.path.join(SOURCE_DIR, "data")
    return {rel: read_bytes(os.path.join(root, rel)) for rel in files_under(root)}


def sum_list(files):
    """The sha256sum listing of files (relative path -> bytes), as bytes."""
    return "".join("%s  %s\n" % (hashlib.sha256(files[rel]).hexdigest(), rel)
                   for rel in sorted(files, key=lambda r: r.encode("utf-8"))).encode("utf-8")


def read_sums(path):
    """A sha256sum listing: relative path -> sum."""
    sums = {}
    for line in read_bytes(path).decode("utf-8").split("\n"):
        if line:
            sums[line[66:]] = line[:64]
    return sums


def list_sums(data_root, list_path):
    """Writes the sum list of a data tree with the build's own rule."""
    subprocess.run(["cmake", "-DTARM_DATA_DIR=" + data_root, "-DTARM_HASH_LIST=" + list_path,
                    "-P", os.path.join(SOURCE_DIR, "packaging", "shipped-hashes.cmake")],
                   check=True, capture_output=True)


def files_under(root):
    """Relative paths of every file (and link) under root, sorted."""
    found = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in files + [d for d in dirs if os.path.islink(os.path.join(folder, d))]:
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def snapshot(root):
    """Everything about a tree that a writer could change: names, kinds,
    modes, owners, contents and link targets."""
    state = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            rel = os.path.relpath(path, root)
            if stat.S_ISLNK(info.st_mode):
                state[rel] = ("link", os.readlink(path))
            elif stat.S_ISDIR(info.st_mode):
                state[rel] = ("dir", stat.S_IMODE(info.st_mode), info.st_uid)
            else:
                state[rel] = ("file", stat.S_IMODE(info.st_mode), info.st_uid,
                              hashlib.sha256(read_bytes(path)).hexdigest())
    return state


def read_gzip_text(path):
    with gzip.open(path, "rt", encoding="utf-8") as f:
        return f.read()


def png_size(path):
    data = read_bytes(path)
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise AssertionError("%s is not a PNG file" % path)
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


# --- Desktop entries, read by the freedesktop rules ----------------------

def read_desktop_entry(path):
    """The keys of the [Desktop Entry] group, values as written (raw)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    group, keys = None, {}
    for line in lines:
        if not line or line.startswith("#"):
            continue
        if line.startswith("["):
            group = line.strip("[]")
            continue
        if group == "Desktop Entry":
            key, _, value = line.partition("=")
            keys[key.strip()] = value.lstrip(" ")
    return keys


def string_value(raw):
    """Undoes the escapes of a string value: \\s \\n \\t \\r \\\\."""
    out, i = [], 0
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    while i < len(raw):
        if raw[i] == "\\" and i + 1 < len(raw) and raw[i + 1] in escapes:
            out.append(escapes[raw[i + 1]])
            i += 2
        else:
            out.append(raw[i])
            i += 1
    return "".join(out)


RESERVED = set(" \t\n\"'\\><~|&;$*?#()`")


def exec_arguments(raw):
    """The argument vector an Exec value stands for. Fails on what the
    freedesktop rules forbid: reserved characters outside quotes, field codes
    (this program takes none) and bad escapes inside quotes."""
    value = string_value(raw)
    args, current, in_arg, i = [], [], False, 0
    while i < len(value):
        c = value[i]
        if c == " ":
            if in_arg:
                args.append("".join(current))
                current, in_arg = [], False
            i += 1
        elif c == '"':
            in_arg = True
            i += 1
            while True:
                if i >= len(value):
                    raise AssertionError("unterminated quote in Exec: %r" % raw)
                c = value[i]
                if c == '"':
                    i += 1
                    break
                if c == "\\":
                    if i + 1 >= len(value) or value[i + 1] not in '"`$\\':
                        raise AssertionError("bad escape in Exec: %r" % raw)
                    current.append(value[i + 1])
                    i += 2
                else:
                    current.append(c)
                    i += 1
        elif c in RESERVED:
            raise AssertionError("unquoted reserved character %r in Exec: %r" % (c, raw))
        else:
            in_arg = True
            current.append(c)
            i += 1
    if in_arg:
        args.append("".join(current))
    result = []
    for arg in args:
        rest = arg.replace("%%", "")
        if "%" in rest:
            raise AssertionError("field code in Exec: %r" % raw)
        result.append(arg.replace("%%", "%"))
    return result


def validate_desktop_entry(path):
    """desktop-file-validate's complaints: its errors and warnings (hints,
    which are advice, are left out)."""
    done = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    output = (done.stdout + done.stderr).splitlines()
    complaints = [line for line in output if ": hint: " not in line]
    if done.returncode != 0 and not complaints:
        complaints = ["desktop-file-validate failed with code %d" % done.returncode]
    return complaints


# --- Users and folders -----------------------------------------------------

def is_root():
    return os.geteuid() == 0


def nobody():
    """The unprivileged account the permission cases run as: (uid, gid)."""
    entry = pwd.getpwnam("nobody")
    return entry.pw_uid, entry.pw_gid


def as_nobody(command):
    uid, gid = nobody()
    return ["setpriv", "--reuid=%d" % uid, "--regid=%d" % gid, "--clear-groups", "--"] + command


def chown_tree(root, uid, gid):
    for folder, dirs, files in os.walk(root):
        os.lchown(folder, uid, gid)
        for name in dirs + files:
            os.lchown(os.path.join(folder, name), uid, gid)


class TempRoot:
    """A temporary folder that any user may enter (the permission cases run
    as another user), removed at the end."""

    def __init__(self, name):
        self.path = tempfile.mkdtemp(prefix="tarm-%s-" % name)
        os.chmod(self.path, 0o755)

    def sub(self, *parts):
        return os.path.join(self.path, *parts)

    def remove(self):
        # Folders a test made read-only must be opened again to be removed.
        for folder, dirs, _ in os.walk(self.path):
            for d in dirs:
                path = os.path.join(folder, d)
                if not os.path.islink(path):
                    os.chmod(path, 0o755)
        shutil.rmtree(self.path, ignore_errors=True)
