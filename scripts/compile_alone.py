#!/usr/bin/env python3
"""Compiles one source file (syntax only) with the flags the build gives an app folder.

    compile_alone.py BUILD_DIR SOURCE [-DNAME ...]

The flags are those of the build's first compile of the account folder
(compile_commands.json), so the file sees the headers as the app's own code does. Exits with
the compiler's status; its diagnostics go to stdout."""

import json
import shlex
import subprocess
import sys
from pathlib import Path


def app_compile(build):
    for entry in json.loads((Path(build) / "compile_commands.json").read_text()):
        if "client_account" in entry.get("output", entry["file"]):
            return entry
    raise SystemExit("no compile of the account folder in " + build)


def main(argv):
    build, source, defines = argv[1], str(Path(argv[2]).resolve()), argv[3:]
    entry = app_compile(build)
    words = entry.get("arguments") or shlex.split(entry["command"])
    flags, skip = [], False
    for word in words[1:]:
        if skip:
            skip = False
        elif word in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
        elif word in ("-MD", "-MMD") or word == entry["file"]:
            continue
        else:
            flags.append(word)
    compiler = words[0]
    if "ccache" in Path(compiler).name or "launcher" in Path(compiler).name:
        compiler, flags = flags[0], flags[1:]
    run = subprocess.run([compiler, *flags, *defines, "-fsyntax-only", source],
                         cwd=entry["directory"], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True)
    print(run.stdout)
    return run.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
