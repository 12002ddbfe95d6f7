"""The Debian package, built by CPack from this build and checked without installing it: what it
holds, the desktop entry, AppStream metadata, MIME package and manual page through their own
validators, lintian, and the program extracted into a folder of its own, started from elsewhere
as a desktop menu starts it.

    package_test.py PROGRAM CPACK_CONFIG"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import Siltbox, Xvfb, wait_for  # noqa: E402

CPACK_CONFIG = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else "build/test/CPackConfig.cmake"
APP_ID = "org.siltbox.siltbox"

def cpack_version(config):
    """The version the build gives the package, as its CPack configuration says."""
    with open(config, encoding="utf-8") as f:
        for line in f:
            found = re.match(r'set\(CPACK_PACKAGE_VERSION "([^"]+)"\)', line)
            if found:
                return found.group(1)
    raise RuntimeError(f"no CPACK_PACKAGE_VERSION in {config}")


VERSION = cpack_version(CPACK_CONFIG)

# Every file the package must hold, under /usr.
EXPECTED_FILES = [
    "bin/siltbox",
    "share/siltbox/fonts/Arial.ttf",
    "share/siltbox/fonts/LICENSE.txt",
    "share/siltbox/materials.toml",
    "share/siltbox/more-materials.toml",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    f"share/icons/hicolor/48x48/apps/{APP_ID}.png",
    f"share/icons/hicolor/128x128/apps/{APP_ID}.png",
    f"share/icons/hicolor/256x256/apps/{APP_ID}.png",
    f"share/mime/packages/{APP_ID}.xml",
    "share/man/man6/siltbox.6.gz",
    "share/doc/siltbox/README.md",
    "share/doc/siltbox/scene-format.md",
    "share/doc/siltbox/materials.md",
    "share/doc/siltbox/copyright",
    "share/doc/siltbox/changelog.gz",
]


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, **kwargs)


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="siltbox-package-")
        built = run("cpack", "--config", CPACK_CONFIG, "-G", "DEB", "-B",
                    os.path.join(cls.work, "out"))
        if built.returncode != 0:
            raise AssertionError(f"cpack failed:\n{built.stdout}\n{built.stderr}")
        architecture = run("dpkg", "--print-architecture").stdout.strip()
        cls.deb = os.path.join(cls.work, "out", f"siltbox_{VERSION}_{architecture}.deb")
        cls.root = os.path.join(cls.work, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)
        cls.program = os.path.join(cls.root, "usr", "bin", "siltbox")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def installed(self, path):
        return os.path.join(self.root, "usr", path)

    def folder(self, name):
        path = os.path.join(self.work, name)
        os.makedirs(path, exist_ok=True)
        return path

    def test_the_package_holds_every_file_and_says_what_it_needs(self):
        listing = run("dpkg-deb", "--contents", self.deb).stdout
        files = {line.split()[-1] for line in listing.splitlines() if not line.startswith("d")}
        self.assertEqual(files, {"./usr/" + path for path in EXPECTED_FILES})
        self.assertRegex(listing, r"-rwxr-xr-x root/root .* \./usr/bin/siltbox\n")
        fields = run("dpkg-deb", "--field", self.deb, "Package", "Version", "Section",
                     "Maintainer", "Depends", "Description").stdout
        self.assertIn(f"Package: siltbox\nVersion: {VERSION}\nSection: x11\n", fields)
        self.assertRegex(fields, r"Maintainer: .+ <.+@.+>")
        # Worked out from the binary: the window library, and libraries it alone does not pull.
        for library in ("libsfml-graphics2.5", "libsfml-window2.5", "zlib1g", "libglib2.0-0"):
            self.assertRegex(fields, rf"Depends: .*\b{re.escape(library)}\b")
        self.assertIn("Description: falling-sand toy for the desktop\n Siltbox is", fields)

    def test_lintian_finds_no_errors_or_warnings(self):
        result = run("lintian", "--fail-on", "error,warning", self.deb)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_desktop_entry_metadata_and_mime_package_validate(self):
        entry = self.installed(f"share/applications/{APP_ID}.desktop")
        result = run("desktop-file-validate", entry)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        with open(entry) as f:
            text = f.read()
        # The menu starts the player's program.
        for line in ("Exec=siltbox --play %f", "Categories=Game;Simulation;",
                     "MimeType=application/x-siltbox-scene;", f"Icon={APP_ID}"):
            self.assertIn(line + "\n", text)
        result = run("appstreamcli", "validate", "--no-net", "--strict",
                     self.installed(f"share/metainfo/{APP_ID}.metainfo.xml"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        result = run("xmllint", "--noout", self.installed(f"share/mime/packages/{APP_ID}.xml"))
        self.assertEqual((result.returncode, result.stderr), (0, ""))

    def test_scenes_are_known_by_name_and_by_signature(self):
        # A MIME database of this package alone, read by GLib as a file manager reads it.
        share = self.folder("mime-share")
        shutil.copytree(self.installed("share/mime/packages"), os.path.join(share, "mime", "packages"))
        subprocess.run(["update-mime-database", os.path.join(share, "mime")], check=True,
                       capture_output=True)
        files = self.folder("mime-files")
        self.assertEqual(run(self.program, "--steps", "1", "--out", "a.silt", cwd=files,
                             env=without_display()).returncode, 0)
        shutil.copy(os.path.join(files, "a.silt"), os.path.join(files, "renamed"))
        with open(os.path.join(files, "notes.txt"), "w") as f:
            f.write("not a scene\n")
        env = dict(without_display(), XDG_DATA_HOME=share, XDG_DATA_DIRS="/usr/share",
                   HOME=self.folder("mime-home"))
        for name, expected in (("a.silt", "application/x-siltbox-scene"),
                               ("renamed", "application/x-siltbox-scene"),
                               ("notes.txt", "text/plain")):
            with self.subTest(name=name):
                result = run("gio", "info", "-a", "standard::content-type",
                             os.path.join(files, name), env=env)
                self.assertIn(f"standard::content-type: {expected}\n", result.stdout,
                              result.stderr)

    def test_manual_page_renders_with_the_options_of_help(self):
        page = self.installed("share/man/man6/siltbox.6.gz")
        rendered = run("man", "--warnings", "-l", page,
                       env=dict(os.environ, MANWIDTH="200", MAN_KEEP_FORMATTING=""))
        self.assertEqual((rendered.returncode, rendered.stderr), (0, ""))
        text = re.sub(r".\x08", "", rendered.stdout)
        help_text = run(self.program, "--help", env=without_display()).stdout
        self.assertIn("SILTBOX(6)", text)
        self.assertIn("siltbox - a falling-sand toy for the desktop", text)

        def options(block):
            return sorted(set(re.findall(r"--[a-z]+", block)))

        self.assertGreaterEqual(len(options(help_text)), 9)
        self.assertEqual(options(text), options(help_text))
        # Every option of --help has its own item in OPTIONS, with its argument.
        listed = set(re.findall(r"^ {7}(--[a-z]+(?: [A-Z][A-Z:,]*)?|SCENE)(?:\s*$|\s+[a-z])",
                                text.split("OPTIONS", 1)[1], re.M))
        for line in help_text.split("Options:\n", 1)[1].splitlines():
            match = re.match(r"  (--[a-z]+(?: [A-Z:,]+)?|SCENE)(?:  |$)", line)
            if match:
                self.assertIn(match.group(1), listed)

    def test_icons_are_pngs_of_their_sizes(self):
        for size in (48, 128, 256):
            with self.subTest(size=size):
                with open(self.installed(f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"),
                          "rb") as f:
                    data = f.read()
                self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
                width, height, depth, colour_type = struct.unpack(">IIBB", data[16:26])
                self.assertEqual((width, height, depth, colour_type), (size, size, 8, 6))

    def test_the_extracted_program_runs_from_anywhere(self):
        elsewhere = self.folder("elsewhere")
        env = without_display()
        result = run(self.program, "--version", cwd=elsewhere, env=env)
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (0, f"siltbox {VERSION}\n", ""))
        result = run(self.program, "--steps", "5", "--seed", "3", "--paint", "sand:10,2,5",
                     "--out", "a.silt", cwd=elsewhere, env=env)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        result = run(self.program, "--info", "a.silt", cwd=elsewhere, env=env)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertIn("size: 64x32\nsteps: 5\n", result.stdout)
        self.assertIn("\nsand: 25\n", result.stdout)
        self.assertEqual(os.listdir(elsewhere), ["a.silt"])

    def test_started_from_the_menu_it_finds_its_font_and_files_go_to_the_users_folders(self):
        # A menu starts the program in the home folder, which has no fonts folder, with the
        # arguments of its entry.
        with open(self.installed(f"share/applications/{APP_ID}.desktop")) as f:
            exec_line = re.search(r"^Exec=siltbox (.*)$", f.read(), re.M).group(1)
        args = [arg for arg in exec_line.split() if arg != "%f"]
        self.assertEqual(args, ["--play"])
        home = self.folder("home")
        xvfb = Xvfb()
        xvfb.env["HOME"] = home
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME"):
            xvfb.env.pop(name, None)
        try:
            app = Siltbox(self.program, xvfb, home, args)
            try:
                app.xdotool("key", "F2")
                pictures = wait_for("the screenshot in Pictures",
                                    lambda: listing(os.path.join(home, "Pictures"), ".png"))
                app.xdotool("key", "ctrl+s")
                scenes = wait_for("the scene in Documents/Siltbox", lambda: listing(
                    os.path.join(home, "Documents", "Siltbox"), ".silt"))
                self.assertEqual((len(pictures), len(scenes)), (1, 1))
                wait_for("the title naming the scene",
                         lambda: app.title() == f"Siltbox - {scenes[0]}")
                # And in the user's data folder, the mark that the first start's hint was shown.
                self.assertEqual(sorted(os.listdir(home)), [".local", "Documents", "Pictures"])
                self.assertEqual(os.listdir(os.path.join(home, ".local", "share", "siltbox")),
                                 ["hint-seen"])
                self.assertNotIn("font", app.error_output())
            finally:
                app.close()
        finally:
            xvfb.close()


def without_display():
    return {k: v for k, v in os.environ.items() if k != "DISPLAY"}


def listing(folder, extension):
    """The files the program named in `folder`: siltbox-YYYYMMDD-HHMMSS and the extension."""
    if not os.path.isdir(folder):
        return []
    pattern = re.compile(r"siltbox-\d{8}-\d{6}" + re.escape(extension))
    return sorted(name for name in os.listdir(folder) if pattern.fullmatch(name))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
