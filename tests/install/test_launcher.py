#!/usr/bin/env python3
"""The installed launcher bin/tarm, with a stand-in for the program that
records where and how it was started: the per-user data directory is made
from the shipped data on the first start, kept afterwards, completed again
when shipped files are missing; after an upgrade the shipped files the user
never changed are replaced and the user's changes stay; awkward paths and
arguments reach no shell; failures stop with a message; the installed tree
is never written."""

import json
import os
import shutil
import stat
import subprocess
import unittest

import installtest as it

# Stands in for libexec/tarm/tarm: writes down its working directory and
# its argument vector, then ends.
STAND_IN = """#!/usr/bin/python3
import json, os, sys
with open(os.environ["TARM_TEST_RECORD"], "w", encoding="utf-8") as f:
    json.dump({"cwd": os.getcwd(), "argv": sys.argv}, f)
"""

AWKWARD_NAMES = [
    ("blanks and Cyrillic", "дом с пробелом"),
    ("leading dash", "-rf"),
    ("leading blank", "  дом"),
    ("quotes", "it's \"mine\""),
    ("command substitution", "$(touch PWNED)"),
    ("backticks", "`touch PWNED`"),
    ("shell characters", "a;b&c|d<e>f*g?h#(i)~"),
    ("glob", "*"),
    ("backslash", "back\\slash"),
    ("line break", "first\nsecond"),
]


class Launcher(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = it.TempRoot("launcher")
        cls.prefix = it.install_or_fail(cls.root.sub("уста новка"))
        cls.put_stand_in(cls.prefix)
        cls.installed = it.snapshot(cls.prefix)
        cls.shipped = it.shipped_data_files()

    @classmethod
    def tearDownClass(cls):
        cls.root.remove()

    @staticmethod
    def put_stand_in(prefix):
        program = os.path.join(prefix, "libexec/tarm/tarm")
        with open(program, "w", encoding="utf-8") as f:
            f.write(STAND_IN)
        os.chmod(program, 0o755)

    def setUp(self):
        self.case = it.TempRoot("case")
        self.record = self.case.sub("record.json")

    def tearDown(self):
        self.case.remove()
        # Whatever a case did, it wrote nothing under the prefix.
        self.assertEqual(it.snapshot(self.prefix), self.installed)

    def home(self, name="home"):
        path = self.case.sub(name)
        os.makedirs(path)
        return path

    def run_launcher(self, env, command=None, cwd=None, user=False):
        """Runs the launcher with exactly the environment given (plus the
        record's path and PATH); returns (process, record or None)."""
        full_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TARM_TEST_RECORD": self.record}
        full_env.update(env)
        command = command or [os.path.join(self.prefix, "bin/tarm")]
        if user:
            command = it.as_nobody(command)
        if os.path.exists(self.record):
            os.remove(self.record)
        done = subprocess.run(command, env=full_env, cwd=cwd or self.case.path,
                              capture_output=True, text=True, timeout=60)
        record = None
        if os.path.exists(self.record):
            with open(self.record, encoding="utf-8") as f:
                record = json.load(f)
        return done, record

    def assertStartedIn(self, done, record, data_dir, prefix=None):
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIsNotNone(record, "the program was not started")
        self.assertEqual(record["cwd"], os.path.realpath(data_dir))
        self.assertEqual(os.path.realpath(record["argv"][0]),
                         os.path.realpath(os.path.join(prefix or self.prefix, "libexec/tarm/tarm")))
        self.assertEqual(len(record["argv"]), 1, "arguments were passed on: %r" % record["argv"])

    def assertHoldsShippedData(self, data_dir, except_for=()):
        for rel, data in self.shipped.items():
            if rel in except_for:
                continue
            with self.subTest(shipped=rel):
                self.assertEqual(it.read_bytes(os.path.join(data_dir, rel)), data)

    def assertNoLeftovers(self, data_dir):
        left = [rel for rel in it.files_under(data_dir) if ".tarm-new." in rel]
        self.assertEqual(left, [])

    # --- where the data directory is --------------------------------------

    def test_first_start_makes_the_data_directory(self):
        home = self.home()
        done, record = self.run_launcher({"HOME": home})
        data_dir = os.path.join(home, ".local/share/tarm")
        self.assertStartedIn(done, record, data_dir)
        self.assertEqual(it.files_under(data_dir), sorted(list(self.shipped) + [it.RECORD]))
        self.assertHoldsShippedData(data_dir)
        # Every copy is recorded as installed in its shipped version.
        self.assertEqual(it.read_bytes(os.path.join(data_dir, it.RECORD)), it.sum_list(self.shipped))
        # The copies are the user's own files; the folders the XDG data home
        # needed were made private.
        for rel in self.shipped:
            self.assertTrue(os.stat(os.path.join(data_dir, rel)).st_mode & stat.S_IWUSR, rel)
        for rel in (".local", ".local/share"):
            self.assertEqual(stat.S_IMODE(os.stat(os.path.join(home, rel)).st_mode), 0o700, rel)
        self.assertEqual(done.stderr, "")

    def test_xdg_data_home_decides_the_place(self):
        # An XDG variable that is empty or relative is invalid and ignored.
        rows = [
            ("absolute", "xdg", True),
            ("absolute with blanks and Cyrillic", "мои данные/x y", True),
            ("empty", "", False),
            ("relative", "relative/data", False),
        ]
        for label, value, used in rows:
            with self.subTest(xdg_data_home=label):
                home = self.home("home " + label)
                xdg = self.case.sub(value) if used else value
                done, record = self.run_launcher({"HOME": home, "XDG_DATA_HOME": xdg})
                data_dir = os.path.join(xdg if used else os.path.join(home, ".local/share"), "tarm")
                self.assertStartedIn(done, record, data_dir)
                self.assertHoldsShippedData(data_dir)
                self.assertFalse(os.path.exists(os.path.join(self.case.path, "relative")))

    def test_awkward_home_paths_reach_no_shell(self):
        for label, name in AWKWARD_NAMES:
            with self.subTest(home=label):
                home = self.home("h-" + name)
                done, record = self.run_launcher({"HOME": home})
                self.assertStartedIn(done, record, os.path.join(home, ".local/share/tarm"))
                self.assertHoldsShippedData(os.path.join(home, ".local/share/tarm"))
        self.assertEqual([p for p in it.files_under(self.case.path) if p.endswith("PWNED")], [])

    def test_arguments_are_not_passed_on(self):
        home = self.home()
        launcher = os.path.join(self.prefix, "bin/tarm")
        done, record = self.run_launcher(
            {"HOME": home}, [launcher, "--help", "page.html", "$(touch PWNED)", "-platform", "vnc"])
        self.assertStartedIn(done, record, os.path.join(home, ".local/share/tarm"))
        self.assertFalse(os.path.exists(self.case.sub("PWNED")))

    # --- finding the program and the shipped data -------------------------

    def test_found_through_links_relative_calls_and_path(self):
        home = self.home()
        data_dir = os.path.join(home, ".local/share/tarm")
        launcher = os.path.join(self.prefix, "bin/tarm")
        links = self.case.sub("ссылки")
        os.makedirs(links)
        os.symlink(launcher, os.path.join(links, "tarm"))
        os.symlink(os.path.join(links, "tarm"), os.path.join(links, "tarm-again"))
        os.symlink(os.path.relpath(launcher, links), os.path.join(links, "relative"))
        path_env = os.path.join(self.prefix, "bin") + ":" + os.environ.get("PATH", "/usr/bin:/bin")
        rows = [
            ("symbolic link", [os.path.join(links, "tarm")], None, {}),
            ("link to a link", [os.path.join(links, "tarm-again")], None, {}),
            ("relative link", [os.path.join(links, "relative")], None, {}),
            ("relative call", ["./tarm"], os.path.join(self.prefix, "bin"), {}),
            ("through sh", ["sh", "tarm"], os.path.join(self.prefix, "bin"), {}),
            ("found on PATH", ["tarm"], None, {"PATH": path_env}),
        ]
        for label, command, cwd, env in rows:
            with self.subTest(call=label):
                done, record = self.run_launcher(dict({"HOME": home}, **env), command, cwd)
                self.assertStartedIn(done, record, data_dir)

    def test_a_moved_installation_still_works(self):
        moved = self.case.sub("перенесено сюда", "usr")
        shutil.copytree(self.prefix, moved, symlinks=True)
        home = self.home()
        done, record = self.run_launcher({"HOME": home}, [os.path.join(moved, "bin/tarm")])
        self.assertStartedIn(done, record, os.path.join(home, ".local/share/tarm"), prefix=moved)
        self.assertHoldsShippedData(os.path.join(home, ".local/share/tarm"))

    # --- later starts --------------------------------------------------------

    def test_later_starts_keep_the_users_files_and_add_back_missing_ones(self):
        home = self.home()
        data_dir = os.path.join(home, ".local/share/tarm")
        self.run_launcher({"HOME": home})
        users = {
            "_opt.conf": b"[main]\r\n30=0\r\nnum=1\r\n",
            "_mds.conf": b"[main]\r\nEdit1=\xcc\xee\xe9 \xf1\xe0\xe9\xf2\r\n",
            "_tmf/temp.html": b"<html>preview</html>\r\n",
            "_tmf/tcssf.css": b"body {}\r\n",
            "help/index.html": b"<html>my own help</html>\r\n",  # the user's edit of a shipped file
            "мои страницы/страница.html": b"<p>\xcf\xf0\xe8\xe2\xe5\xf2</p>\r\n",
        }
        for rel, data in users.items():
            it.write_bytes(os.path.join(data_dir, rel), data)
        os.remove(os.path.join(data_dir, "actions/kl1h.act"))
        shutil.rmtree(os.path.join(data_dir, "actions/Samples"))
        for start in (2, 3):
            with self.subTest(start=start):
                done, record = self.run_launcher({"HOME": home})
                self.assertStartedIn(done, record, data_dir)
                for rel, data in users.items():
                    self.assertEqual(it.read_bytes(os.path.join(data_dir, rel)), data, rel)
                self.assertHoldsShippedData(data_dir, except_for={"help/index.html"})
                self.assertEqual(sorted(it.files_under(data_dir)),
                                 sorted(set(self.shipped) | set(users) | {it.RECORD}))
                self.assertNoLeftovers(data_dir)

    # --- upgrades ---------------------------------------------------------------

    def copy_of_the_installation(self, name="старая версия"):
        """A prefix of its own that a case may "upgrade" by changing its data."""
        prefix = self.case.sub(name, "usr")
        shutil.copytree(self.prefix, prefix, symlinks=True)
        return prefix

    @staticmethod
    def ship(prefix, changes):
        """Makes prefix a new version: each relative path gets new bytes
        (None removes it), and the sum list is made again by the build's
        own rule."""
        data = os.path.join(prefix, it.DATA_ROOT)
        for rel, content in changes.items():
            if content is None:
                os.remove(os.path.join(data, rel))
            else:
                it.write_bytes(os.path.join(data, rel), content)
        it.list_sums(data, os.path.join(prefix, it.SUM_LIST))
        return {rel: it.read_bytes(os.path.join(data, rel)) for rel in it.files_under(data)}

    def test_an_upgrade_replaces_what_the_user_never_changed(self):
        prefix = self.copy_of_the_installation()
        launcher = [os.path.join(prefix, "bin/tarm")]
        home = self.home("дом с пробелом")
        data_dir = os.path.join(home, ".local/share/tarm")
        self.run_launcher({"HOME": home}, launcher)
        old_sums = it.read_sums(os.path.join(data_dir, it.RECORD))
        changed = b"<p>\xcc\xee\xe9 \xea\xee\xe4</p>\r\n"  # the user's own edit
        it.write_bytes(os.path.join(data_dir, "actions/kl1h.act"), changed)
        os.remove(os.path.join(data_dir, "actions/clcb.act"))
        users = {"_opt.conf": b"[main]\r\nnum=1\r\n", "мои страницы/а б.html": b"<p>1</p>\r\n"}
        for rel, data in users.items():
            it.write_bytes(os.path.join(data_dir, rel), data)

        # Version 2 changes the help, the edited action, the deleted one,
        # drops a sample page, and ships a new page whose name has blanks
        # and Cyrillic letters.
        new_page = "help/новое/страница с пробелами.html"
        shipped = self.ship(prefix, {
            "help/index.html": b"<html>help 2</html>\r\n",
            "actions/kl1h.act": b"kl1h 2\r\n",
            "actions/clcb.act": b"clcb 2\r\n",
            "actions/Samples/rand.html": None,
            new_page: b"<html>new 2</html>\r\n"})
        done, record = self.run_launcher({"HOME": home}, launcher)
        self.assertStartedIn(done, record, data_dir, prefix=prefix)
        self.assertEqual(done.stderr, "")
        for rel, data in shipped.items():
            with self.subTest(shipped=rel):
                self.assertEqual(it.read_bytes(os.path.join(data_dir, rel)),
                                 changed if rel == "actions/kl1h.act" else data)
        for rel, data in users.items():
            self.assertEqual(it.read_bytes(os.path.join(data_dir, rel)), data, rel)
        # A file no longer shipped is the user's to keep.
        self.assertEqual(it.read_bytes(os.path.join(data_dir, "actions/Samples/rand.html")),
                         self.shipped["actions/Samples/rand.html"])
        # The record: what is installed now; the edited file keeps the sum
        # of the version it was made from, the dropped one leaves.
        expected = it.read_sums(os.path.join(prefix, it.SUM_LIST))
        expected["actions/kl1h.act"] = old_sums["actions/kl1h.act"]
        self.assertEqual(it.read_sums(os.path.join(data_dir, it.RECORD)), expected)
        self.assertNoLeftovers(data_dir)

        # Version 3 changes the new page and the edited action again: the
        # page follows, the edit stays. A start without an upgrade then
        # changes nothing.
        shipped = self.ship(prefix, {new_page: b"<html>new 3</html>\r\n", "actions/kl1h.act": b"kl1h 3\r\n"})
        done, record = self.run_launcher({"HOME": home}, launcher)
        self.assertStartedIn(done, record, data_dir, prefix=prefix)
        self.assertEqual(it.read_bytes(os.path.join(data_dir, new_page)), b"<html>new 3</html>\r\n")
        self.assertEqual(it.read_bytes(os.path.join(data_dir, "actions/kl1h.act")), changed)
        before = it.snapshot(data_dir)
        done, record = self.run_launcher({"HOME": home}, launcher)
        self.assertStartedIn(done, record, data_dir, prefix=prefix)
        self.assertEqual(it.snapshot(data_dir), before)

    def test_first_start_after_an_upgrade_from_a_version_without_a_record(self):
        # A data directory made by a launcher that kept no record: a copy
        # equal to the new version is recorded, a copy of the old version
        # cannot be told from the user's edit and stays, at this start and
        # later ones.
        prefix = self.copy_of_the_installation()
        launcher = [os.path.join(prefix, "bin/tarm")]
        home = self.home()
        data_dir = os.path.join(home, ".local/share/tarm")
        self.run_launcher({"HOME": home}, launcher)
        os.remove(os.path.join(data_dir, it.RECORD))
        old_help = self.shipped["help/index.html"]
        shipped = self.ship(prefix, {"help/index.html": b"<html>help 2</html>\r\n"})
        for start in (1, 2):
            with self.subTest(start=start):
                done, record = self.run_launcher({"HOME": home}, launcher)
                self.assertStartedIn(done, record, data_dir, prefix=prefix)
                self.assertEqual(done.stderr, "")
                self.assertEqual(it.read_bytes(os.path.join(data_dir, "help/index.html")), old_help)
                self.assertHoldsShippedData(data_dir, except_for={"help/index.html"})
                expected = it.read_sums(os.path.join(prefix, it.SUM_LIST))
                del expected["help/index.html"]
                self.assertEqual(it.read_sums(os.path.join(data_dir, it.RECORD)), expected)

    @unittest.skipUnless(it.is_root(), "needs root to run as another user")
    def test_a_replacement_that_fails_is_made_at_a_later_start(self):
        # The help folder takes no new file: the old help stays, still
        # recorded as shipped, so the next start with room replaces it.
        uid, gid = it.nobody()
        prefix = self.copy_of_the_installation()
        launcher = [os.path.join(prefix, "bin/tarm")]
        home = self.home()
        os.chown(home, uid, gid)
        os.chown(self.case.path, uid, gid)  # the record of the stand-in goes here
        data_dir = os.path.join(home, ".local/share/tarm")
        self.run_launcher({"HOME": home}, launcher, user=True)
        shipped = self.ship(prefix, {"help/index.html": b"<html>help 2</html>\r\n"})
        os.chmod(os.path.join(data_dir, "help"), 0o555)
        done, record = self.run_launcher({"HOME": home}, launcher, user=True)
        self.assertStartedIn(done, record, data_dir, prefix=prefix)
        self.assertIn("help/index.html", done.stderr)
        self.assertEqual(it.read_bytes(os.path.join(data_dir, "help/index.html")), self.shipped["help/index.html"])
        self.assertEqual(it.read_sums(os.path.join(data_dir, it.RECORD))["help/index.html"],
                         it.read_sums(os.path.join(self.prefix, it.SUM_LIST))["help/index.html"])
        self.assertNoLeftovers(data_dir)
        os.chmod(os.path.join(data_dir, "help"), 0o755)
        done, record = self.run_launcher({"HOME": home}, launcher, user=True)
        self.assertStartedIn(done, record, data_dir, prefix=prefix)
        self.assertEqual(done.stderr, "")
        self.assertEqual(it.read_bytes(os.path.join(data_dir, "help/index.html")), shipped["help/index.html"])
        self.assertEqual(os.stat(os.path.join(data_dir, "help/index.html")).st_uid, uid)

    def test_names_the_user_took_over_are_left_alone(self):
        home = self.home()
        data_dir = os.path.join(home, ".local/share/tarm")
        self.run_launcher({"HOME": home})
        shutil.rmtree(os.path.join(data_dir, "help"))
        it.write_bytes(os.path.join(data_dir, "help"), b"a file where a folder was shipped")
        os.remove(os.path.join(data_dir, "_tmf/tcss.html"))
        os.makedirs(os.path.join(data_dir, "_tmf/tcss.html"))
        os.remove(os.path.join(data_dir, "actions/clcb.act"))
        os.symlink("nowhere", os.path.join(data_dir, "actions/clcb.act"))
        before = it.snapshot(data_dir)
        done, record = self.run_launcher({"HOME": home})
        self.assertStartedIn(done, record, data_dir)
        self.assertEqual(it.snapshot(data_dir), before)

    # --- failures --------------------------------------------------------------

    def test_failures_stop_with_a_message(self):
        blocked = self.case.sub("blocked")
        it.write_bytes(blocked, b"")
        file_as_data_home = self.case.sub("xdg-file")
        it.write_bytes(os.path.join(file_as_data_home, "tarm"), b"a file, not a folder")
        rows = [
            ("no HOME and no XDG_DATA_HOME", {}, "HOME"),
            ("the data home is a file", {"HOME": self.home(), "XDG_DATA_HOME": blocked}, blocked),
            ("the data directory is a file", {"HOME": self.home("h2"), "XDG_DATA_HOME": file_as_data_home},
             os.path.join(file_as_data_home, "tarm")),
        ]
        for label, env, named in rows:
            with self.subTest(failure=label):
                done, record = self.run_launcher(env)
                self.assertNotEqual(done.returncode, 0)
                self.assertIsNone(record, "the program was started")
                # The tool that failed may have said why; the launcher's own
                # line comes last.
                last = done.stderr.rstrip("\n").split("\n")[-1]
                self.assertTrue(last.startswith("tarm: "), done.stderr)
                self.assertIn(named, last)

    @unittest.skipUnless(it.is_root(), "needs root to mount a small file system")
    def test_a_full_disk_leaves_no_truncated_file(self):
        # A start on a disk that fills up copies what fits; a file that did
        # not fit is absent, not cut short (a cut file would count as the
        # user's at every later start). With room again, the next start
        # completes the data.
        xdg = self.case.sub("small disk")
        os.makedirs(xdg)
        size = 64 * 1024
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % size, "tmpfs", xdg],
                          capture_output=True).returncode != 0:
            self.skipTest("cannot mount a tmpfs here")
        try:
            self.assertGreater(sum(len(d) for d in self.shipped.values()), size)
            home = self.home()
            data_dir = os.path.join(xdg, "tarm")
            done, record = self.run_launcher({"HOME": home, "XDG_DATA_HOME": xdg})
            self.assertStartedIn(done, record, data_dir)
            self.assertIn("some shipped files are missing", done.stderr)
            present = [rel for rel in it.files_under(data_dir) if os.path.isfile(os.path.join(data_dir, rel))]
            self.assertLess(len(present), len(self.shipped))
            for rel in present:
                self.assertEqual(it.read_bytes(os.path.join(data_dir, rel)), self.shipped[rel], rel)
            self.assertNoLeftovers(data_dir)

            subprocess.run(["mount", "-o", "remount,size=16m", xdg], check=True)
            done, record = self.run_launcher({"HOME": home, "XDG_DATA_HOME": xdg})
            self.assertStartedIn(done, record, data_dir)
            self.assertEqual(done.stderr, "")
            self.assertHoldsShippedData(data_dir)
        finally:
            subprocess.run(["umount", xdg], check=True)

    @unittest.skipUnless(it.is_root(), "needs root to run as another user")
    def test_a_user_without_write_access(self):
        uid, gid = it.nobody()
        # A home the user cannot write to: nothing starts, the reason is said.
        locked = self.home("locked")
        done, record = self.run_launcher({"HOME": locked}, user=True)
        self.assertNotEqual(done.returncode, 0)
        self.assertIsNone(record)
        self.assertIn("cannot create %s/.local/share" % locked, done.stderr)

        # A folder of the user's data directory that takes no new file: the
        # files that can be added are, the program starts, nothing half
        # copied is left, and the user hears which file is missing.
        home = self.home("home")
        os.chown(home, uid, gid)
        os.chown(self.case.path, uid, gid)  # the record goes here
        done, record = self.run_launcher({"HOME": home}, user=True)
        data_dir = os.path.join(home, ".local/share/tarm")
        self.assertStartedIn(done, record, data_dir)
        os.remove(os.path.join(data_dir, "help/index.html"))
        os.remove(os.path.join(data_dir, "actions/kl1h.act"))
        os.chmod(os.path.join(data_dir, "help"), 0o555)
        done, record = self.run_launcher({"HOME": home}, user=True)
        self.assertStartedIn(done, record, data_dir)
        self.assertIn("help/index.html", done.stderr)
        self.assertEqual(os.listdir(os.path.join(data_dir, "help")), [])
        self.assertEqual(it.read_bytes(os.path.join(data_dir, "actions/kl1h.act")), self.shipped["actions/kl1h.act"])
        self.assertEqual(os.stat(os.path.join(data_dir, "actions/kl1h.act")).st_uid, uid)


if __name__ == "__main__":
    it.take_build_dir()
    unittest.main()
