#!/usr/bin/env python3
"""Compiles one source file (syntax only) with the flags the build gives an app folder, and
says whether the compiler took or refused it for the reason the file gives.

    compile_alone.py BUILD_DIR SOURCE SHAPE

SHAPE "Accepted": the file must compile as it is. Any other SHAPE: the file is compiled with
-DSHAPE_<SHAPE> and must be refused, every error for the reason the file gives above the shape,
in a line "// <SHAPE> refused: <regex>". The regex is searched in each error line with its
blanks, its quotes and "sys::" left out, so that GCC's and Clang's words both match; an error
for anything else (a typo, a missing header) fails the check, and so does no error at all.

The flags are those of the build's first compile of the account folder
(compile_commands.json), so the file sees the headers as the app's own code does. Prints the
compiler's diagnostics and the verdict; exits 0 when it holds."""

import json
import re
import shlex
import subprocess
import sys
from pathlib import Path

ERROR = re.compile(r"(?:^|: )(?:fatal )?error: (.*)$")


def app_compile(build):
    for entry in json.loads((Path(build) / "compile_commands.json").read_text()):
        if "client_account" in entry.get("output", entry["file"]):
            return entry
    raise SystemExit("no compile of the account folder in " + build)


def compile_syntax(build, source, defines):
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
    return subprocess.run([compiler, *flags, *defines, "-fsyntax-only", source],
                          cwd=entry["directory"], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)


def reason_for(source, shape):
    found = re.search(r"^// " + re.escape(shape) + r" refused: (.+)$",
                      Path(source).read_text(), re.M)
    if not found:
        raise SystemExit(f"{source} gives no reason for {shape} (// {shape} refused: ...)")
    return re.compile(found.group(1).strip())


def plain(line):
    """An error line without blanks, quotes and the platform's namespace."""
    return re.sub(r"[\s'\"‘’`]", "", line).replace("sys::", "")


def verdict(shape, status, output, reason):
    """None when the compile went as the shape says; else what went wrong."""
    if shape == "Accepted":
        return None if status == 0 else "the accepted forms do not compile"
    if status == 0:
        return "compiled: nothing refused it"
    errors = [m.group(1) for m in map(ERROR.search, output.splitlines()) if m]
    if not errors:
        return "the compiler failed without an error"
    other = [e for e in errors if not reason.search(plain(e))]
    if other:
        return "refused for another reason: " + other[0]
    return None


def main(argv):
    build, source, shape = argv[1], str(Path(argv[2]).resolve()), argv[3]
    reason = None if shape == "Accepted" else reason_for(source, shape)
    defines = [] if shape == "Accepted" else ["-DSHAPE_" + shape]
    run = compile_syntax(build, source, defines)
    print(run.stdout)
    wrong = verdict(shape, run.returncode, run.stdout, reason)
    print(f"{shape}: " + (wrong or ("compiles" if shape == "Accepted" else
                                    "refused for its reason: " + reason.pattern)))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
