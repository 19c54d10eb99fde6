#!/usr/bin/env python3
"""The installed program started as the desktop starts it (the Exec line of
its desktop entry) on a real X server: run under  xvfb-run -a. The window
"Тарм" of that very process appears, the process is the installed program
running in the user's data directory with no arguments, the data directory
is made on the first start and kept on the second, and a user who cannot
write to the installation runs it all the same without changing it."""

import os
import re
import shutil
import subprocess
import time
import unittest

import installtest as it

WINDOW_LINE = re.compile(r'^\s*(0x[0-9a-f]+) "((?:[^"\\]|\\.)*)": \("([^"]*)" "([^"]*)"\)')
START_TIMEOUT = 30


# The X tools convert window names to the locale's character set: a
# locale that is not installed would garble them.
X_TOOLS_ENV = dict(os.environ, LC_ALL="C.UTF-8")


def top_windows():
    """(id, name, instance, class) of every named window on the display, or
    None with xwininfo's complaint when the listing failed: a window that
    goes while xwininfo walks the tree (a program starting up makes and
    drops some) fails the walk with BadWindow, and the next one is whole."""
    listing = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, encoding="utf-8",
                             env=X_TOOLS_ENV)
    if listing.returncode != 0:
        return None, listing.stderr
    return [m.groups() for m in map(WINDOW_LINE.match, listing.stdout.splitlines()) if m], ""


def window_pid(window):
    out = subprocess.run(["xprop", "-id", window, "_NET_WM_PID"], capture_output=True, encoding="utf-8",
                         env=X_TOOLS_ENV).stdout
    m = re.search(r"= (\d+)", out)
    return int(m.group(1)) if m else None


class DesktopStart(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.environ.get("DISPLAY"):
            raise unittest.SkipTest("no X display: run under xvfb-run -a")
        cls.root = it.TempRoot("desktop")
        cls.prefix = it.install_or_fail(cls.root.sub("установка с пробелом"))
        entry = it.read_desktop_entry(os.path.join(cls.prefix, "share/applications/tarm.desktop"))
        cls.command = it.exec_arguments(entry["Exec"])
        cls.shipped = it.shipped_data_files()

    @classmethod
    def tearDownClass(cls):
        cls.root.remove()

    def setUp(self):
        self.running = []
        self.outputs = []

    def tearDown(self):
        for process in self.running:
            process.kill()
            process.wait()
        for output in self.outputs:
            output.close()

    def start(self, home, user=False):
        """Starts the desktop entry's command with a fresh environment for
        HOME (XDG_DATA_HOME unset); waits for the window of that process."""
        env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "DISPLAY": os.environ["DISPLAY"], "QT_QPA_PLATFORM": "xcb", "LANG": "C.UTF-8"}
        xauthority = os.environ.get("XAUTHORITY")
        if xauthority:
            env["XAUTHORITY"] = xauthority
        command = list(self.command)
        if user:
            # The other user needs its own copy of the display's key.
            copy = os.path.join(home, ".Xauthority")
            if xauthority:
                shutil.copyfile(xauthority, copy)
                uid, gid = it.nobody()
                os.chown(copy, uid, gid)
                env["XAUTHORITY"] = copy
            command = it.as_nobody(command)
        # The program's messages go to a file: a pipe nobody reads could fill
        # and stop it.
        output = open(os.path.join(self.root.path, "output-%d.txt" % len(self.outputs)), "w+b")
        self.outputs.append(output)
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                   stdout=output, stderr=subprocess.STDOUT)
        self.running.append(process)
        deadline = time.monotonic() + START_TIMEOUT
        complaint = ""
        while time.monotonic() < deadline:
            if process.poll() is not None:
                output.seek(0)
                self.fail("the program ended with code %d:\n%s" % (
                    process.returncode, output.read().decode("utf-8", "replace")))
            windows, complaint = top_windows()
            for window, name, instance, klass in windows or []:
                if name == "Тарм" and window_pid(window) == process.pid:
                    self.assertEqual((instance, klass), ("tarm", "tarm"))
                    return process
            time.sleep(0.2)
        self.fail("no window \"Тарм\" within %d s%s" % (
            START_TIMEOUT, "; xwininfo: " + complaint if complaint else ""))

    def stop(self, process):
        process.kill()
        process.wait()
        self.running.remove(process)

    def assertRunsInstalledProgramIn(self, process, data_dir):
        # The launcher gave its process over to the program itself.
        proc = "/proc/%d" % process.pid
        self.assertEqual(os.readlink(proc + "/exe"), os.path.join(self.prefix, "libexec/tarm/tarm"))
        self.assertEqual(os.readlink(proc + "/cwd"), os.path.realpath(data_dir))
        with open(proc + "/cmdline", "rb") as f:
            argv = [os.fsdecode(arg) for arg in f.read().split(b"\0")[:-1]]
        self.assertEqual(len(argv), 1, argv)
        self.assertEqual(os.path.normpath(argv[0]), os.path.join(self.prefix, "libexec/tarm/tarm"))

    def assertHoldsShippedData(self, data_dir, except_for=()):
        for rel, data in self.shipped.items():
            if rel not in except_for:
                self.assertEqual(it.read_bytes(os.path.join(data_dir, rel)), data, rel)

    def test_first_and_second_start(self):
        home = self.root.sub("fresh home")
        os.makedirs(home)
        data_dir = os.path.join(home, ".local/share/tarm")
        process = self.start(home)
        self.assertRunsInstalledProgramIn(process, data_dir)
        self.assertHoldsShippedData(data_dir)
        self.stop(process)

        # Between the starts the user's settings and a page appear, and a
        # shipped page is lost.
        users = {"_opt.conf": b"[main]\r\n30=0\r\n",
                 "моя страница.html": b"<p>\xcc\xee\xff</p>\r\n"}
        for rel, data in users.items():
            it.write_bytes(os.path.join(data_dir, rel), data)
        os.remove(os.path.join(data_dir, "help/index.html"))

        process = self.start(home)
        self.assertRunsInstalledProgramIn(process, data_dir)
        for rel, data in users.items():
            self.assertEqual(it.read_bytes(os.path.join(data_dir, rel)), data, rel)
        self.assertHoldsShippedData(data_dir)
        self.stop(process)

    def test_home_with_blanks_and_cyrillic(self):
        home = self.root.sub("дом с пробелом", "Пользователь Тарма")
        os.makedirs(home)
        process = self.start(home)
        self.assertRunsInstalledProgramIn(process, os.path.join(home, ".local/share/tarm"))
        self.assertHoldsShippedData(os.path.join(home, ".local/share/tarm"))
        self.stop(process)

    @unittest.skipUnless(it.is_root(), "needs root to run as another user")
    def test_user_without_write_access_to_the_installation(self):
        # The installation belongs to root, as a package's does; the user
        # nobody runs the program, and the installed tree stays as it was.
        before = it.snapshot(self.prefix)
        home = self.root.sub("nobody's home")
        os.makedirs(home)
        uid, gid = it.nobody()
        os.chown(home, uid, gid)
        process = self.start(home, user=True)
        data_dir = os.path.join(home, ".local/share/tarm")
        self.assertRunsInstalledProgramIn(process, data_dir)
        self.assertEqual(os.stat(data_dir).st_uid, uid)
        self.assertHoldsShippedData(data_dir)
        self.stop(process)
        self.assertEqual(it.snapshot(self.prefix), before)


if __name__ == "__main__":
    it.take_build_dir()
    unittest.main()
