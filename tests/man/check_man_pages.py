"""Holds the manual pages against the programs' own help.

    check_man_pages.py MAN_FOLDER METROLOG METROLOG_CLI

Each command of metrolog-cli has a subsection of its own in metrolog-cli.1
naming the options its --help names, and the OPTIONS section of each page
names the options of the program's --help. Prints every difference and
exits 1 if there was one.
"""

import os
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[a-zA-Z][a-zA-Z-]*)")

problems = []


def help_text(program, *arguments):
    said = subprocess.run([program, *arguments, "--help"], capture_output=True, text=True,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), timeout=60)
    if said.returncode != 0:
        problems.append(f"{os.path.basename(program)} {' '.join(arguments)} --help exit {said.returncode}")
    return said.stdout


def sections(page, macro):
    """The text under each heading made with `macro` (.SH or .SS), the
    escapes of a minus and of fonts taken out."""
    text = re.sub(r"\\f[BIRP]", "", page.replace("\\-", "-"))
    found = {}
    name = None
    for line in text.splitlines():
        if line.startswith((".SH", ".SS")):
            name = None
            if line.startswith(macro):
                name = line[len(macro):].strip().strip('"')
                found[name] = ""
        elif name is not None:
            found[name] += line + "\n"
    return found


def options(text):
    return set(OPTION.findall(text))


def same(what, in_help, in_page):
    for option in sorted(in_help - in_page):
        problems.append(f"{what}: {option} is in --help, not in the manual page")
    for option in sorted(in_page - in_help):
        problems.append(f"{what}: {option} is in the manual page, not in --help")


def main():
    folder, metrolog, cli = sys.argv[1:4]
    with open(os.path.join(folder, "metrolog.1"), encoding="utf-8") as page:
        window = sections(page.read(), ".SH")
    with open(os.path.join(folder, "metrolog-cli.1"), encoding="utf-8") as page:
        source = page.read()
    cli_sections = sections(source, ".SH")
    commands = sections(source, ".SS")

    same("metrolog", options(help_text(metrolog)), options(window.get("OPTIONS", "")))

    overview = help_text(cli)
    named = re.findall(r"^  ([a-z]+)  ", overview, re.MULTILINE)
    if not named:
        problems.append("metrolog-cli --help names no commands")
    if sorted(named) != sorted(commands):
        problems.append(f"commands in --help {sorted(named)}, in the manual page {sorted(commands)}")
    # The overview's own options, not those of its usage lines.
    own = overview.split("\n\n")[-1]
    same("metrolog-cli", options(own), options(cli_sections.get("OPTIONS", "")))
    for command in named:
        same(f"metrolog-cli {command}", options(help_text(cli, command)), options(commands.get(command, "")))

    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


main()
