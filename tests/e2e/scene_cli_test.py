"""The command line without a window: --steps, --info, --help, --version, usage errors, exact
resumption, and every kind of bad scene file. DISPLAY is unset for every run, so a run that
tried to open a window would fail."""

import os
import re
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import BINARY, ROOT, run_without_display  # noqa: E402
from scene_files import bad_scenes, material_names, put  # noqa: E402

SYNOPSIS = (
    "usage: siltbox [--play] [--rules RULES] [--materials FILE]... [--rate N] [--seed N] [--paused]\n"
    "               [--size COLSxROWS] [SCENE]\n"
    "       siltbox --steps N [--rules RULES] [--materials FILE]... [--seed N] [--size COLSxROWS]\n"
    "               [--paint MATERIAL:COL,ROW,SIZE]... [--brush SHAPE]... [--replace on|off]...\n"
    "               [--line MATERIAL:X0,Y0,X1,Y1,SIZE]... [--rect MATERIAL:X0,Y0,X1,Y1]...\n"
    "               [--fill MATERIAL:X,Y]... [--heat DEGREES:X,Y,SIZE]... [--ignite X,Y,SIZE]...\n"
    "               [--stamp FILE:X,Y]... [--out FILE] [SCENE]\n"
    "       siltbox --info SCENE [--materials FILE]...\n"
    "       siltbox --help | --version\n")

DONE_WHEN = ["--seed", "7", "--paint", "sand:32,4,9", "--paint", "water:10,2,7"]


class SceneCommandLineTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.dir = self.work.name
        # The program finds its font relative to the working folder.
        os.symlink(os.path.join(ROOT, "fonts"), os.path.join(self.dir, "fonts"))

    def tearDown(self):
        self.work.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_program(self, *args):
        return run_without_display(self.dir, *args)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def entries(self):
        return sorted(os.listdir(self.dir))

    def test_help_version_and_usage_errors(self):
        result = self.run_program("--help")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        # The synopsis, then what the program is and a line for every option.
        self.assertTrue(result.stdout.startswith(SYNOPSIS + "\n"), result.stdout)
        options = result.stdout.split("\nOptions:\n", 1)[1]
        for option in ("SCENE", "--seed N", "--paused", "--size COLSxROWS", "--steps N",
                       "--paint MATERIAL:COL,ROW,SIZE", "--out FILE", "--info SCENE", "--help",
                       "--version"):
            self.assertRegex(options, rf"(?m)^  {re.escape(option)}( |$)")
        result = self.run_program("--version")
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (0, "siltbox 1.1.0\n", ""))
        for args in (["--bogus"], ["--seed", "4294967296"], ["--seed"], ["--steps", "5"],
                     ["--paint", "sand:1,1,1"], ["--out", "a.silt"],
                     ["--steps", "1", "--out", "a.silt", "--paint", "sand:1,1,51"],
                     ["--steps", "1", "--out", "a.silt", "--paint", "gold:1,1,5"],
                     ["--info"], ["a.silt", "b.silt"]):
            with self.subTest(args=args):
                result = self.run_program(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                first, rest = result.stderr.split("\n", 1)
                self.assertTrue(first.startswith("siltbox: "), first)
                self.assertEqual(rest, SYNOPSIS)
        self.assertEqual(self.entries(), ["fonts"])

    def test_the_same_run_gives_the_same_file_and_resumes_exactly(self):
        result = self.run_program(*DONE_WHEN, "--steps", "200", "--out", "a.silt")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        # Read and written again without a step: byte for byte the same.
        self.assertEqual(self.run_program("--steps", "0", "--out", "b.silt", "a.silt").returncode,
                         0)
        self.assertEqual(self.read("b.silt"), self.read("a.silt"))
        # 100 steps, saved, then 100 more from the file, written back to it: the file of 200.
        self.assertEqual(
            self.run_program(*DONE_WHEN, "--steps", "100", "--out", "h.silt").returncode, 0)
        self.assertNotEqual(self.read("h.silt"), self.read("a.silt"))
        self.assertEqual(self.run_program("--steps", "100", "h.silt").returncode, 0)
        self.assertEqual(self.read("h.silt"), self.read("a.silt"))
        # Another seed gives another world.
        self.run_program("--seed", "8", *DONE_WHEN[2:], "--steps", "200", "--out", "c.silt")
        self.assertNotEqual(self.read("c.silt"), self.read("a.silt"))

        result = self.run_program("--info", "a.silt")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(lines[:3], ["size: 64x32", "steps: 200", "rules: classic"])
        # Every material the program knows, in the order of the file's table, which lists them
        # all; the classic nine first.
        names = material_names(self.read("a.silt"))
        self.assertEqual(names[:9], ["air", "rock", "lava", "sand", "molten-glass", "glass",
                                     "water", "ice", "steam"])
        counts = dict(line.split(": ") for line in lines[3:])
        self.assertEqual(list(counts), names)
        # The brush paints 9 by 9 sand and the part of 7 by 7 water inside the top edge.
        self.assertEqual(int(counts["sand"]), 81)
        self.assertEqual(int(counts["water"]), 42)
        self.assertEqual(sum(int(n) for n in counts.values()), 64 * 32)

    def test_wood_beside_lava_burns_to_ash_and_smoke(self):
        result = self.run_program("--seed", "1", "--steps", "3000", "--paint", "wood:32,24,15",
                                  "--paint", "lava:21,28,7", "--out", "a.silt")
        self.assertEqual(result.returncode, 0, result.stderr)
        counts = dict(line.split(": ")
                      for line in self.run_program("--info", "a.silt").stdout.splitlines()[3:])
        self.assertLess(int(counts["wood"]), 15 * 15 // 10)
        self.assertGreater(int(counts["ash"]) + int(counts["smoke"]), 0)

    def test_a_scene_keeps_its_rules_and_info_names_them(self):
        result = self.run_program("--rules", "natural", "--seed", "2", "--paint", "steam:20,5,4",
                                  "--steps", "10", "--out", "n.silt")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read("n.silt")[8:10], b"\x04\x00")
        info = self.run_program("--info", "n.silt").stdout.splitlines()
        self.assertIn("rules: natural", info)
        # The seed the natural rules draw from follows the rules; a classic world has none.
        self.assertRegex(info[3], r"^world seed: \d+$")
        # Stepped on without --rules it stays natural, a 4.0 file; --rules classic makes it 2.0 again.
        self.assertEqual(self.run_program("--steps", "5", "n.silt").returncode, 0)
        self.assertEqual(self.read("n.silt")[8:10], b"\x04\x00")
        self.assertEqual(self.run_program("--rules", "classic", "--steps", "5", "n.silt").returncode,
                         0)
        self.assertEqual(self.read("n.silt")[8:10], b"\x02\x00")
        info = self.run_program("--info", "n.silt").stdout.splitlines()
        self.assertIn("rules: classic", info)
        self.assertFalse([line for line in info if line.startswith("world seed:")])

    def test_a_new_scene_gets_its_size_and_paints_must_lie_inside_it(self):
        result = self.run_program("--size", "10x6", "--seed", "1", "--paint", "rock:9,5,1",
                                  "--steps", "3", "new.silt")
        self.assertEqual(result.returncode, 0, result.stderr)
        info = self.run_program("--info", "new.silt").stdout.splitlines()
        self.assertEqual(info[:3], ["size: 10x6", "steps: 3", "rules: classic"])
        self.assertIn("rock: 1", info)
        before = self.read("new.silt")
        # The scene has its own size now; a cell beyond it is a usage error that writes nothing.
        result = self.run_program("--paint", "sand:10,2,3", "--steps", "1", "new.silt")
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.split("\n", 1),
                         ["siltbox: --paint at cell 10,2 lies outside the world of 10 by 6 cells",
                          SYNOPSIS])
        self.assertEqual(self.read("new.silt"), before)
        # The window's largest world works the same way.
        result = self.run_program("--size", "576x288", "--paint", "lava:575,287,50", "--steps",
                                  "2", "--out", "big.silt")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.run_program("--info", "big.silt").stdout.splitlines()[0],
                         "size: 576x288")

    def test_bad_files_are_refused_everywhere_and_left_alone(self):
        self.assertEqual(self.run_program("--seed", "3", "--paint", "water:5,5,9", "--steps", "4",
                                          "--out", "good.silt").returncode, 0)
        good = self.read("good.silt")
        for name, content, reason in bad_scenes(good):
            with self.subTest(name):
                target = self.path("bad.silt")
                put(target, content)
                prefix = "siltbox: cannot open scene bad.silt: "
                for args in (["--info", "bad.silt"], ["bad.silt"],
                             ["--steps", "1", "bad.silt"]):
                    result = self.run_program(*args)
                    self.assertEqual(result.returncode, 1, args)
                    self.assertEqual(result.stdout, "")
                    self.assertTrue(result.stderr.startswith(prefix), (args, result.stderr))
                    self.assertIn(reason, result.stderr)
                    self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                    # Nothing was written over the bad file.
                    if content is None:
                        self.assertTrue(os.path.isdir(target))
                    else:
                        self.assertEqual(self.read("bad.silt"), content)
                self.assertEqual(self.entries(), ["bad.silt", "fonts", "good.silt"])
        result = self.run_program("--info", "missing.silt")
        self.assertEqual((result.returncode, result.stderr),
                         (1, "siltbox: cannot open scene missing.silt: No such file or "
                             "directory\n"))

    def test_failed_saves_keep_the_earlier_file(self):
        self.assertEqual(self.run_program("--seed", "3", "--paint", "sand:5,5,9", "--steps", "4",
                                          "--out", "kept.silt").returncode, 0)
        kept = self.read("kept.silt")
        os.mkdir(self.path("folder.silt"))
        with open(self.path("plain"), "w") as f:
            f.write("x")
        for out, reason in (("folder.silt", "Is a directory"),
                            ("plain/a.silt", "Not a directory"),
                            ("missing/a.silt", "No such file or directory")):
            with self.subTest(out):
                result = self.run_program("--steps", "2", "--out", out, "kept.silt")
                self.assertEqual((result.returncode, result.stderr),
                                 (1, f"siltbox: cannot save scene {out}: {reason}\n"))
                self.assertEqual(self.read("kept.silt"), kept)
                self.assertEqual(self.entries(), ["folder.silt", "fonts", "kept.silt", "plain"])
                self.assertEqual(os.listdir(self.path("folder.silt")), [])

    def test_output_that_cannot_be_written_fails(self):
        self.assertEqual(self.run_program("--steps", "1", "--out", "a.silt").returncode, 0)
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        for args in (["--help"], ["--version"], ["--info", "a.silt"]):
            with self.subTest(args=args), open("/dev/full", "w") as full:
                result = subprocess.run([BINARY, *args], cwd=self.dir, env=env, stdout=full,
                                        stderr=subprocess.PIPE, text=True, timeout=60)
                self.assertEqual((result.returncode, result.stderr),
                                 (1, "siltbox: cannot write to standard output: "
                                     "No space left on device\n"))

    def test_a_window_without_a_display_says_so_and_starts_nothing(self):
        for args in ([], ["--paused"], ["--size", "8x8", "new.silt"]):
            with self.subTest(args=args):
                result = self.run_program(*args)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (1, "", "siltbox: cannot open a window: no display "
                                         "(DISPLAY is not set)\n"))
        self.assertEqual(self.entries(), ["fonts"])

    def test_names_reach_the_terminal_escaped(self):
        for name, shown in (("bad\033[31mred.silt", "bad\\033[31mred.silt"),
                            ("two\nlines.silt", "two\\nlines.silt"),
                            ("\u202eerif.silt", "\\342\\200\\256erif.silt"),
                            ("caf\u00e9.silt", "caf\u00e9.silt")):
            with self.subTest(shown):
                result = self.run_program("--info", name)
                self.assertEqual((result.returncode, result.stderr),
                                 (1, f"siltbox: cannot open scene {shown}: "
                                     "No such file or directory\n"))

    def test_saves_replace_only_regular_files(self):
        self.assertEqual(self.run_program("--steps", "1", "--out", "kept.silt").returncode, 0)
        kept = self.read("kept.silt")
        os.mkfifo(self.path("pipe.silt"))
        os.symlink("nowhere.silt", self.path("dangling.silt"))
        os.symlink("loop-b.silt", self.path("loop-a.silt"))
        os.symlink("loop-a.silt", self.path("loop-b.silt"))
        os.symlink("kept.silt", self.path("link.silt"))
        try:
            os.mknod(self.path("null.silt"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except PermissionError:
            os.symlink("/dev/null", self.path("null.silt"))
        locked = self.path("locked.silt")
        with open(locked, "wb") as f:
            f.write(kept)
        os.chmod(locked, 0o444)
        before = self.entries()
        for out, reason in (("null.silt", "not a regular file"),
                            ("pipe.silt", "not a regular file"),
                            ("dangling.silt", "a symbolic link to nothing"),
                            ("loop-a.silt", "Too many levels of symbolic links"),
                            ("locked.silt", "the file is read-only")):
            with self.subTest(out):
                result = self.run_program("--steps", "2", "--out", out, "kept.silt")
                self.assertEqual((result.returncode, result.stderr),
                                 (1, f"siltbox: cannot save scene {out}: {reason}\n"))
                self.assertEqual(self.entries(), before)
        self.assertTrue(stat.S_ISFIFO(os.stat(self.path("pipe.silt")).st_mode))
        self.assertTrue(stat.S_ISCHR(os.stat(self.path("null.silt")).st_mode))
        self.assertEqual(self.read("locked.silt"), kept)
        # A link to a regular file is followed, and stays a link.
        result = self.run_program("--steps", "2", "--out", "link.silt", "kept.silt")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.islink(self.path("link.silt")))
        self.assertNotEqual(self.read("kept.silt"), kept)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
