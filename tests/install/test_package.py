#!/usr/bin/env python3
"""The .deb that CPack builds from the install rules: its control fields,
the same files and modes as cmake --install under /usr, owned by root, and a
desktop entry that starts /usr/bin/tarm.

The package is built from the build tree's install script directly (not
through CPack's own build step): the tests run after the build, and a
build started from inside a test run would race the other tests."""

import io
import os
import re
import stat
import subprocess
import tarfile
import unittest

import installtest as it


def deb_listing(deb):
    """path -> (kind, mode, owner/group) of every entry of the package's data."""
    out = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], capture_output=True, check=True).stdout
    listing = {}
    with tarfile.open(fileobj=io.BytesIO(out)) as archive:
        for member in archive.getmembers():
            path = os.path.normpath(member.name.lstrip("."))
            if path == "/":
                continue
            kind = "dir" if member.isdir() else "file" if member.isfile() else "other"
            listing[path] = (kind, member.mode, "%s/%s" % (member.uname, member.gname))
    return listing


def tree_listing(root):
    listing = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            kind = "dir" if stat.S_ISDIR(info.st_mode) else "file" if stat.S_ISREG(info.st_mode) else "other"
            listing["/" + os.path.relpath(path, root)] = (kind, stat.S_IMODE(info.st_mode))
    return listing


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = it.TempRoot("package")
        out = cls.root.sub("out")
        done = subprocess.run(
            ["cpack", "-G", "DEB", "--config", os.path.join(it.BUILD_DIR, "CPackConfig.cmake"), "-B", out,
             "-D", "CPACK_INSTALL_CMAKE_PROJECTS=",
             "-D", "CPACK_INSTALL_SCRIPTS=" + os.path.join(it.BUILD_DIR, "cmake_install.cmake")],
            capture_output=True, text=True)
        if done.returncode != 0:
            raise AssertionError("cpack failed:\n" + done.stdout + done.stderr)
        debs = [name for name in os.listdir(out) if name.endswith(".deb")]
        if len(debs) != 1:
            raise AssertionError("cpack made %r" % debs)
        cls.deb = os.path.join(out, debs[0])

    @classmethod
    def tearDownClass(cls):
        cls.root.remove()

    def field(self, name):
        return subprocess.run(["dpkg-deb", "--field", self.deb, name],
                              capture_output=True, text=True, check=True).stdout.strip()

    def test_control_fields(self):
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                              check=True).stdout.strip()
        version = it.project_version()
        self.assertEqual(os.path.basename(self.deb), "tarm_%s_%s.deb" % (version, arch))
        self.assertEqual(self.field("Package"), "tarm")
        self.assertEqual(self.field("Version"), version)
        self.assertEqual(self.field("Architecture"), arch)
        self.assertEqual(self.field("Section"), "editors")
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@\s]+@[^<>@\s]+>$")
        depends = [re.sub(r"\s*\(.*\)", "", d).strip() for d in self.field("Depends").split(",")]
        for package in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "qt6-translations-l10n"):
            self.assertIn(package, depends)
        description = self.field("Description").split("\n")
        self.assertTrue(description[0])
        self.assertTrue(all(len(line) <= 80 for line in description), description)

    def test_same_files_as_the_install_rules(self):
        staged = self.root.sub("staged")
        it.install_or_fail("/usr", destdir=staged)
        expected = tree_listing(staged)
        listing = deb_listing(self.deb)
        self.assertEqual({p: v[:2] for p, v in listing.items()}, expected)
        self.assertEqual({v[2] for v in listing.values()}, {"root/root"})
        self.assertIn("/usr/bin/tarm", listing)
        self.assertIn("/usr/share/tarm/data/help/index.html", listing)

    def test_desktop_entry_starts_usr_bin_tarm(self):
        unpacked = self.root.sub("unpacked")
        subprocess.run(["dpkg-deb", "--extract", self.deb, unpacked], check=True)
        entry_path = os.path.join(unpacked, "usr/share/applications/tarm.desktop")
        self.assertEqual(it.validate_desktop_entry(entry_path), [])
        entry = it.read_desktop_entry(entry_path)
        self.assertEqual(it.exec_arguments(entry["Exec"]), ["/usr/bin/tarm"])
        self.assertEqual(it.string_value(entry["TryExec"]), "/usr/bin/tarm")
        launcher = it.read_bytes(os.path.join(unpacked, "usr/bin/tarm"))
        self.assertTrue(launcher.startswith(b"#!/bin/sh\n"))


if __name__ == "__main__":
    it.take_build_dir()
    unittest.main()
