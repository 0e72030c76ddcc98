"""The manual page generator on help texts of the shapes --help uses and may grow into."""

import pathlib
import runpy
import sys
import types
import unittest

# The generator is a script whose name is no module name: its definitions are taken by running
# it under another name than __main__, so its command line part stays idle.
GENERATOR = pathlib.Path(__file__).resolve().parents[2] / "packaging" / "make-manpage.py"
make_manpage = types.SimpleNamespace(**runpy.run_path(str(GENERATOR), run_name="make_manpage"))

HELP = """Usage: quorvel [--port COMn=URI]... [--script FILE|-]
       quorvel --probe COMn|URI... [--peer COMm | --loop]
               [--json FILE]

  --port COMn=URI   what stands behind COMn;
                    repeatable
  --probe           a capability table
  Probe exit status: 0 all is well,
  1 something is not

Port URIs:
  sim?...&fail=FN[:RC][@odd|@even],...
                    FN fails with RC
                    (default 31)
  tty:PATH, /PATH   a local serial device

Probe rows:
  .dot              starts with a dot \\ and a backslash

Default port map:
  COM1 = sim?peer=COM2
  COM4 = none
"""

TEMPLATE = """.TH QUORVEL 1 "@DATE@" "quorvel @VERSION@"
.SH SYNOPSIS
@HELP_SYNOPSIS@
.SH OPTIONS
@HELP_OPTIONS@
.SH PORT URIS
@HELP_BLOCK Port URIs@
.SH DEFAULT PORT MAP
@HELP_BLOCK Default port map@
@HELP_OTHER_BLOCKS@
.SH SEE ALSO
"""


class MakePage(unittest.TestCase):
    def setUp(self):
        self.page = make_manpage.make_page(TEMPLATE, HELP, "1.2.3", "2026-01-02").splitlines()

    def section(self, name):
        start = self.page.index(".SH " + name) + 1
        end = next(i for i in range(start, len(self.page)) if self.page[i].startswith(".SH "))
        return self.page[start:end]

    def test_header_takes_the_version_and_release_date(self):
        self.assertEqual(self.page[0], '.TH QUORVEL 1 "2026-01-02" "quorvel 1.2.3"')

    def test_each_usage_is_a_synopsis_and_a_wrapped_line_joins_it(self):
        self.assertEqual(self.section("SYNOPSIS"), [
            ".nh", ".B quorvel", "[\\-\\-port COMn=URI]... [\\-\\-script FILE|\\-]",
            ".PP", ".B quorvel",
            "\\-\\-probe COMn|URI... [\\-\\-peer COMm | \\-\\-loop] [\\-\\-json FILE]", ".hy"])

    def test_options_join_their_continuation_lines_and_notes_are_prose(self):
        self.assertEqual(self.section("OPTIONS"), [
            ".TP", '.BI "\\-\\-port " "COMn=URI"', "what stands behind COMn; repeatable",
            ".TP", '.B "\\-\\-probe"', "a capability table",
            ".IP", "Probe exit status: 0 all is well,", "1 something is not"])

    def test_a_long_term_alone_on_its_line_takes_the_deeper_lines_below(self):
        self.assertEqual(self.section("PORT URIS"), [
            ".TP", '.B "sim?...&fail=FN[:RC][@odd|@even],..."', "FN fails with RC (default 31)",
            ".TP", '.B "tty:PATH, /PATH"', "a local serial device"])

    def test_a_block_of_plain_lines_keeps_its_lines(self):
        self.assertEqual(self.section("DEFAULT PORT MAP"), [
            ".PP", ".RS", ".nf", "COM1 = sim?peer=COM2", "COM4 = none", ".fi", ".RE"])

    def test_a_block_the_template_does_not_name_becomes_a_section_escaped(self):
        self.assertEqual(self.section("PROBE ROWS"), [
            ".TP", '.B "\\&.dot"', "starts with a dot \\e and a backslash"])


class Folders(unittest.TestCase):
    TEMPLATE = TEMPLATE.replace(".SH SEE ALSO", ".SH FILES\n.I @DATADIR@/applications/x.desktop\n"
                                ".SH EXAMPLES\nquorvel \\-\\-script @DOCDIR@/examples/tour.script\n"
                                ".SH SEE ALSO")

    def test_files_and_examples_name_the_folders_of_the_install(self):
        page = make_manpage.make_page(self.TEMPLATE, HELP, "1", "d", {
            "DATADIR": "/usr/local/share", "DOCDIR": "/usr/local/share/doc/quorvel"})
        self.assertIn(".I /usr/local/share/applications/x.desktop", page.splitlines())
        self.assertIn("quorvel \\-\\-script /usr/local/share/doc/quorvel/examples/tour.script",
                      page.splitlines())
        self.assertNotIn("@", page.split(".SH FILES")[1])

    def test_a_folder_the_template_names_but_nobody_gave_fails(self):
        with self.assertRaisesRegex(make_manpage.HelpError, "@DOCDIR@"):
            make_manpage.make_page(self.TEMPLATE, HELP, "1", "d", {"DATADIR": "/usr/share"})


class Faults(unittest.TestCase):
    def test_a_named_block_missing_from_help_fails(self):
        with self.assertRaisesRegex(make_manpage.HelpError, "no block Default port map"):
            make_manpage.make_page(TEMPLATE, HELP.split("Default port map:")[0], "1", "d")

    def test_help_without_usage_fails(self):
        with self.assertRaisesRegex(make_manpage.HelpError, "Usage:"):
            make_manpage.make_page(TEMPLATE, "quorvel: options\n", "1", "d")


if __name__ == "__main__":
    sys.exit(unittest.main())
