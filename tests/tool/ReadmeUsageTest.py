"""The README's "Using the tool" runs as written: every line of its block
of commands, in a fresh folder laid out as the top of the repository (the
built tool at build/default/bin/pelmorph, the samples at samples/),
succeeds and writes what it names with -o. The lines are read from the
README itself, so that it cannot drift from what the tool does.

Run by ctest with PELMORPH_TOOL and PELMORPH_SOURCE set.
"""
import os
import re
import subprocess
import tempfile
import unittest

TOOL = os.environ["PELMORPH_TOOL"]
SOURCE = os.environ["PELMORPH_SOURCE"]
TOOL_IN_README = "build/default/bin/pelmorph"


def usage_lines(readme):
    """The commands of the first indented block of "## Using the tool"."""
    section = readme.split("\n## Using the tool\n", 1)[1].split("\n## ", 1)[0]
    lines, started = [], False
    for line in section.split("\n"):
        if line.startswith("    "):
            started = True
            lines.append(line.strip())
        elif started and line.strip():
            break
    return lines


class ReadmeUsageTest(unittest.TestCase):
    def test_every_line_of_using_the_tool_runs_as_written(self):
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as readme:
            lines = usage_lines(readme.read())
        self.assertTrue(lines, "the README has no block of commands under Using the tool")
        with tempfile.TemporaryDirectory() as top:
            os.makedirs(os.path.join(top, os.path.dirname(TOOL_IN_README)))
            os.symlink(TOOL, os.path.join(top, TOOL_IN_README))
            os.symlink(os.path.join(SOURCE, "samples"), os.path.join(top, "samples"))
            environment = {k: v for k, v in os.environ.items()
                           if k not in ("PELMORPH_MODULE", "VOR_DEVELOPMENT_STAGE")}
            for line in lines:
                with self.subTest(line):
                    self.assertTrue(line.startswith(TOOL_IN_README + " "), line)
                    # Every file it names exists: a placeholder (DOC,
                    # SCRIPT) would not.
                    for named in re.findall(r"\bsamples/[\w./-]+", line):
                        self.assertTrue(os.path.isfile(os.path.join(SOURCE, named)), named)
                    ran = subprocess.run(["bash", "-c", line], cwd=top, env=environment,
                                         capture_output=True, text=True)
                    self.assertEqual(ran.returncode, 0, ran.stdout + ran.stderr)
                    written = re.search(r"-o (\S+)", line)
                    if written:
                        # What it writes, or else what it prints.
                        path = os.path.join(top, written.group(1))
                        self.assertTrue(os.path.isfile(path) and os.path.getsize(path) > 0,
                                        written.group(1))
                    else:
                        self.assertTrue(ran.stdout, "it printed nothing")


if __name__ == "__main__":
    unittest.main()
