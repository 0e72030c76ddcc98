#!/usr/bin/env python3
"""Writes the manual page quorvel(1) from its template and the text of `quorvel --help`.

The synopsis, the options and every headed block of --help ("Port URIs:", "Default port map:",
...) come from the program itself, so the page and --help cannot disagree. The template holds
what --help has no room for and marks where the generated parts go:

  @HELP_SYNOPSIS@        the Usage lines
  @HELP_OPTIONS@         the blocks without a heading (the options)
  @HELP_BLOCK Heading@   the block headed "Heading:" (the build fails when --help has none)
  @HELP_OTHER_BLOCKS@    every headed block the template does not name, each as a section
  @VERSION@, @DATE@      the version --version prints, the date of the newest release
  @DATADIR@, @DOCDIR@    where the install puts shared data, the documents and the window
  @LIBEXECDIR@           program (--datadir, --docdir, --libexecdir), so FILES and EXAMPLES
                         name the files that are there

usage: make-manpage.py --quorvel EXE --template quorvel.1.in --metainfo FILE
                      --datadir DIR --docdir DIR --libexecdir DIR -o quorvel.1
"""

import argparse
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


class HelpError(Exception):
    pass


def run(exe, option):
    result = subprocess.run([exe, option], capture_output=True, text=True, timeout=30, check=False)
    if result.returncode != 0:
        raise HelpError(f"{exe} {option} exited with {result.returncode}: {result.stderr.strip()}")
    return result.stdout


def parse_help(text):
    """The help text as (synopsis lines, [(heading or None, lines)])."""
    blocks = [block.splitlines() for block in re.split(r"\n\s*\n", text.strip("\n"))]
    if not blocks or not blocks[0][0].startswith("Usage:"):
        raise HelpError("--help does not start with a Usage: line")
    # Each synopsis starts with the program's name; a line that does not continues the one before.
    usage = [blocks[0][0][len("Usage:"):].strip()] + [line.strip() for line in blocks[0][1:]]
    program = usage[0].split(" ", 1)[0]
    synopsis = []
    for line in usage:
        if synopsis and not line.startswith(program + " "):
            synopsis[-1] += " " + line
        else:
            synopsis.append(line)
    parsed = []
    for lines in blocks[1:]:
        heading = None
        if not lines[0].startswith(" ") and lines[0].endswith(":"):
            heading, lines = lines[0][:-1], lines[1:]
        parsed.append((heading, lines))
    return synopsis, parsed


def entries(lines):
    """Lines of a block as ["term", term, description] or ["plain", text, None].

    A term and its description stand in two columns; a line indented deeper than the term
    continues its description, and a term too long for its column stands alone on its line with
    the description on the deeper lines below it."""
    result = []
    indents = []
    for line in lines:
        indent = len(line) - len(line.lstrip(" "))
        two_columns = re.match(r"^\s+(\S.*?)\s{2,}(\S.*)$", line)
        if result and indent > indents[-1]:
            entry = result[-1]
            if entry[0] == "plain":
                entry[0], entry[2] = "term", line.strip()
            else:
                entry[2] += " " + line.strip()
        elif two_columns:
            indents.append(indent)
            result.append(["term", two_columns.group(1), two_columns.group(2)])
        else:
            indents.append(indent)
            result.append(["plain", line.strip(), None])
    return result


def roff(text):
    """Text escaped for a roff line: backslashes, option dashes, a leading dot or quote."""
    text = text.replace("\\", "\\e")
    text = re.sub(r"(?<![A-Za-z0-9])-+", lambda m: "\\-" * len(m.group()), text)
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def quoted(text):
    return '"' + roff(text).replace('"', '\\(dq') + '"'


def render_term(term):
    # An option in bold with its argument in italics; any other term in bold.
    if term.startswith("-") and " " in term:
        name, argument = term.split(" ", 1)
        return f".BI {quoted(name + ' ')} {quoted(argument)}"
    return f".B {quoted(term)}"


def render_block(lines):
    # Plain lines among terms are a note in prose; a block of plain lines only (the port map)
    # keeps them as lines.
    listed = entries(lines)
    prose = any(kind == "term" for kind, _, _ in listed)
    out = []
    plain = []

    def flush_plain():
        if plain:
            if prose:
                out.extend([".IP", *[roff(text) for text in plain]])
            else:
                out.extend([".PP", ".RS", ".nf", *[roff(text) for text in plain], ".fi", ".RE"])
            plain.clear()

    for kind, term, description in listed:
        if kind == "plain":
            plain.append(term)
            continue
        flush_plain()
        out.extend([".TP", render_term(term), roff(description)])
    flush_plain()
    return out


def render_synopsis(synopsis):
    out = []
    for line in synopsis:
        program, _, rest = line.partition(" ")
        out.extend([".PP" if out else ".nh", f".B {roff(program)}", roff(rest)])
    return out + [".hy"]


def newest_release(metainfo):
    releases = ElementTree.parse(metainfo).getroot().findall("./releases/release")
    if not releases:
        raise HelpError(f"{metainfo} names no release")
    return releases[0].get("version"), releases[0].get("date")


def make_page(template, help_text, version, date, dirs=None):
    """The page; `dirs` maps DATADIR, DOCDIR and LIBEXECDIR to the install's folders for
    @DATADIR@, @DOCDIR@ and @LIBEXECDIR@ (a template that names one without its folder fails)."""
    dirs = dirs or {}
    unfilled = sorted(set(re.findall(r"@(DATADIR|DOCDIR|LIBEXECDIR)@", template)) - set(dirs))
    if unfilled:
        raise HelpError(f"the template names @{unfilled[0]}@, but no folder was given for it")
    synopsis, blocks = parse_help(help_text)
    named = set(re.findall(r"^@HELP_BLOCK (.+)@$", template, re.MULTILINE))
    headings = {heading for heading, _ in blocks if heading}
    missing = named - headings
    if missing:
        raise HelpError("--help has no block " + ", ".join(sorted(missing)) +
                        " (change the template with it)")
    out = []
    for line in template.splitlines():
        block = re.match(r"^@HELP_BLOCK (.+)@$", line)
        if line == "@HELP_SYNOPSIS@":
            out.extend(render_synopsis(synopsis))
        elif line == "@HELP_OPTIONS@":
            for heading, lines in blocks:
                if heading is None:
                    out.extend(render_block(lines))
        elif block:
            for heading, lines in blocks:
                if heading == block.group(1):
                    out.extend(render_block(lines))
        elif line == "@HELP_OTHER_BLOCKS@":
            for heading, lines in blocks:
                if heading and heading not in named:
                    out.append(".SH " + roff(heading.upper()))
                    out.extend(render_block(lines))
        else:
            line = line.replace("@VERSION@", version).replace("@DATE@", date)
            for name, folder in dirs.items():
                line = line.replace(f"@{name}@", folder)
            out.append(line)
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description="Writes quorvel(1) from --help and a template.")
    parser.add_argument("--quorvel", required=True)
    parser.add_argument("--template", required=True)
    parser.add_argument("--metainfo", required=True)
    parser.add_argument("--datadir", required=True, help="e.g. /usr/local/share")
    parser.add_argument("--docdir", required=True, help="e.g. /usr/local/share/doc/quorvel")
    parser.add_argument("--libexecdir", required=True, help="e.g. /usr/local/libexec")
    parser.add_argument("-o", "--output", required=True)
    args = parser.parse_args()
    try:
        version = run(args.quorvel, "--version").split()[-1]
        release, date = newest_release(args.metainfo)
        if release != version:
            raise HelpError(f"the newest release in {args.metainfo} is {release}, "
                            f"but quorvel --version says {version}")
        with open(args.template, encoding="utf-8") as template:
            page = make_page(template.read(), run(args.quorvel, "--help"), version, date,
                             {"DATADIR": args.datadir, "DOCDIR": args.docdir,
                              "LIBEXECDIR": args.libexecdir})
    except (HelpError, OSError, subprocess.SubprocessError, ElementTree.ParseError) as error:
        print(f"make-manpage: {error}", file=sys.stderr)
        return 1
    with open(args.output, "w", encoding="utf-8") as output:
        output.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main())
