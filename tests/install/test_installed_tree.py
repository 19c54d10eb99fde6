#!/usr/bin/env python3
"""cmake --install into a temporary prefix: every file in its freedesktop
place with its mode, the shipped data byte for byte and read-only, the icon
in every size, a desktop entry that the validator accepts and whose Exec
names the installed launcher whatever characters the prefix holds."""

import os
import shutil
import stat
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree

import installtest as it


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = it.TempRoot("tree")
        cls.prefix = it.install_or_fail(cls.root.sub("префикс с пробелом"))

    @classmethod
    def tearDownClass(cls):
        cls.root.remove()

    def path(self, rel):
        return os.path.join(self.prefix, rel)

    def test_every_file_in_its_place(self):
        shipped = it.shipped_data_files()
        expected = sorted(it.FIXED_FILES + [os.path.join(it.DATA_ROOT, rel) for rel in shipped])
        self.assertEqual(it.files_under(self.prefix), expected)
        for rel, data in shipped.items():
            with self.subTest(data_file=rel):
                self.assertEqual(it.read_bytes(self.path(os.path.join(it.DATA_ROOT, rel))), data)
        self.assertEqual(it.read_bytes(self.path("libexec/tarm/tarm")),
                         it.read_bytes(os.path.join(it.BUILD_DIR, "app", "tarm")))

    def test_the_sum_list_names_every_shipped_file(self):
        # The launcher trusts this list to tell the user's edits from copies
        # of an older version: it must be the installed files' own sums, in
        # the form sha256sum reads.
        shipped = it.shipped_data_files()
        listing = it.read_bytes(self.path(it.SUM_LIST))
        self.assertEqual(listing, it.sum_list(shipped))
        done = subprocess.run(["sha256sum", "--check", "--strict", self.path(it.SUM_LIST)],
                              cwd=self.path(it.DATA_ROOT), capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(done.stdout.count(": OK\n"), len(shipped))

    def test_only_the_installer_may_write(self):
        # The shipped data is read-only to everyone but its owner (root, in
        # a package); the programs are executable; no folder is open.
        programs = {"bin/tarm", "libexec/tarm/tarm", "libexec/tarm/tarm-pagecheck"}
        for folder, dirs, files in os.walk(self.prefix):
            for name in dirs:
                rel = os.path.relpath(os.path.join(folder, name), self.prefix)
                with self.subTest(folder=rel):
                    self.assertEqual(stat.S_IMODE(os.lstat(self.path(rel)).st_mode), 0o755)
            for name in files:
                rel = os.path.relpath(os.path.join(folder, name), self.prefix)
                with self.subTest(file=rel):
                    info = os.lstat(self.path(rel))
                    self.assertTrue(stat.S_ISREG(info.st_mode))
                    self.assertEqual(stat.S_IMODE(info.st_mode), 0o755 if rel in programs else 0o644)

    def test_icon_in_every_size(self):
        for n in it.ICON_SIZES:
            rel = "share/icons/hicolor/%dx%d/apps/tarm.png" % (n, n)
            with self.subTest(size=n):
                self.assertEqual(it.png_size(self.path(rel)), (n, n))
                self.assertEqual(it.read_bytes(self.path(rel)), it.read_bytes(
                    os.path.join(it.SOURCE_DIR, "ui/icons/hicolor/%dx%d/tarm.png" % (n, n))))
        svg = ElementTree.parse(self.path("share/icons/hicolor/scalable/apps/tarm.svg")).getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")

    def test_desktop_entry(self):
        entry_path = self.path("share/applications/tarm.desktop")
        self.assertEqual(it.validate_desktop_entry(entry_path), [])
        entry = it.read_desktop_entry(entry_path)
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(it.string_value(entry["Name"]), "Тарм")
        self.assertEqual(it.string_value(entry["GenericName"]), "Редактор HTML")
        self.assertEqual(it.string_value(entry["Comment"]), "Правка исходного текста веб-страниц")
        self.assertEqual(entry["Terminal"], "false")
        categories = entry["Categories"].rstrip(";").split(";")
        for category in ("Development", "WebDevelopment", "TextEditor"):
            self.assertIn(category, categories)
        # The icon is named for the theme, and the theme has it.
        self.assertEqual(entry["Icon"], "tarm")
        launcher = self.path("bin/tarm")
        self.assertEqual(it.exec_arguments(entry["Exec"]), [launcher])
        self.assertEqual(it.string_value(entry["TryExec"]), launcher)
        self.assertNotIn("MimeType", entry)  # the program opens no file it is given

    def test_licence(self):
        licence = it.read_bytes(os.path.join(it.SOURCE_DIR, "LICENSE")).decode("utf-8")
        self.assertTrue(licence.startswith("MIT License\n"))
        self.assertIn("\nCopyright (c) 2026 The Тарм developers\n", licence)
        copyright_file = it.read_bytes(self.path("share/doc/tarm/copyright")).decode("utf-8")
        header, _, body = copyright_file.partition("License: Expat\n")
        self.assertTrue(header.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("\nFiles: *\nCopyright: 2026 The Тарм developers\n", header)
        # The licence text itself, as a continuation field: each line
        # indented, an empty line written " .".
        text = licence.split("Copyright (c) 2026 The Тарм developers\n\n", 1)[1].rstrip("\n")
        field = "\n".join(" ." if not line else " " + line for line in text.split("\n")) + "\n"
        self.assertEqual(body, field)

    def test_manual_page(self):
        page = it.read_gzip_text(self.path("share/man/man1/tarm.1.gz"))
        self.assertTrue(page.startswith('.TH TARM 1 "2026" "Тарм %s"' % it.project_version()))
        self.assertIn("XDG_DATA_HOME", page)

    def test_installing_again_changes_nothing(self):
        before = it.snapshot(self.prefix)
        it.install_or_fail(self.prefix)
        self.assertEqual(it.snapshot(self.prefix), before)


class DesktopEntryUnderAnyPrefix(unittest.TestCase):
    """Exec must name the launcher exactly, whatever the prefix holds: the
    desktop splits and unquotes it, so one wrong escape starts nothing, or
    something else. (A backslash is left out: CMake itself cannot install
    under such a prefix.)"""

    PREFIXES = [
        ("blanks", "с пробелами и кириллицей"),
        ("double quote", 'say "hello"'),
        ("single quote", "it's"),
        ("dollar", "$HOME and ${PATH}"),
        ("backtick", "`touch PWNED`"),
        ("percent", "100% %f %%"),
        ("shell characters", "a;b&c|d<e>f*g?h#i(j)~k"),
        ("equals and brackets", "key=value [group]"),
    ]

    @classmethod
    def setUpClass(cls):
        cls.root = it.TempRoot("quoting")

    @classmethod
    def tearDownClass(cls):
        cls.root.remove()

    def test_exec_names_the_launcher(self):
        for label, name in self.PREFIXES:
            with self.subTest(prefix=label):
                prefix = it.install_or_fail(self.root.sub(name))
                entry_path = os.path.join(prefix, "share/applications/tarm.desktop")
                self.assertEqual(it.validate_desktop_entry(entry_path), [])
                entry = it.read_desktop_entry(entry_path)
                launcher = os.path.join(prefix, "bin/tarm")
                self.assertEqual(it.exec_arguments(entry["Exec"]), [launcher])
                self.assertEqual(it.string_value(entry["TryExec"]), launcher)
                self.assertTrue(os.access(launcher, os.X_OK))
                # Each prefix holds a whole build (an instrumented one is
                # large): gone before the next, so the cases need the disk
                # of one install, not of all of them.
                shutil.rmtree(prefix)

    def test_a_prefix_no_entry_can_name_is_refused(self):
        # A line break cannot stand in a desktop entry's value: the install
        # stops instead of writing an entry that starts something else.
        done = it.install(self.root.sub("line\nbreak"))
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("line break", done.stdout + done.stderr)


if __name__ == "__main__":
    it.take_build_dir()
    unittest.main()
