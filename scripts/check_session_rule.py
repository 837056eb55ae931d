#!/usr/bin/env python3
"""Refuses, in the app's folders, what the compiler cannot see of the session rule.

The run loop, timers, worker queues, the kits, the IM client, the players, the picture library
and the picture loader take only a `sys::BoundStep`, which only a session's bind, lastingAnswer
(account/SessionSteps.h) and the platform's own work make by name: the compiler refuses the
ordinary other steps there (testing/steprule). What is left for this check, read from the text
by name: a thread of the app's own spelled std::thread, std::jthread, std::async or
pthread_create, which no platform call sees; a raw client of the network past the request
engine (use InSessionHttpClient), the web pages' own loader (use inSessionPageLoader) and the
engine's own client used past it with an unbound answer; and the doors around the type: the
platform's raw-step header (platform/foundation/UnboundStep.h, sys::unbound, sys::UnboundSteps)
outside tests, the key (sys::StepKey) anywhere but account/Session.h, and a second class
named `Session` (the one the platform lets vouch for a step). A shape that names none of these
(a key bit_cast into being without its name, `thread(...)` after `using namespace std`)
passes: docs/ARCHITECTURE.md lists them ("What neither holds"). Prints "file:line: what" for
each and exits 1 when there is any.

    check_session_rule.py [ROOT]        the tree at ROOT (default: this script's repository)
"""

import re
import sys
from pathlib import Path

APP_FOLDERS = ["account", "app", "chat", "feeds", "goods", "homes", "rewards", "shell",
               "summon", "ui", "wardrobe"]

# The one place that sends for the session, and the request engine.
ALLOWED_FILES = {"account/SessionSteps.h", "account/SessionSteps.cpp",
                 "shell/HttpRequestEngine.h", "shell/HttpRequestEngine.cpp"}

# A thread that acts for no session: the exit probe's, left running after main returns when a
# test asks for it.
OWN_THREAD_FILES = {"app/StopAtEnd.cpp"}

TEST_ONLY = re.compile(r"(_test\.cpp|(Test|Tests|TestSupport|TestFixture|Cases)\.h)$")

RAW_THREAD = re.compile(r"\bstd\s*::\s*(thread|jthread|async)\b|\bpthread_create\s*\(")
UNBOUND_HEADER = re.compile(r"#\s*include\s*[\"<]platform/foundation/UnboundStep\.h[\">]")
# The platform's raw steps by name, qualified or not (a `using namespace sys` reaches them too),
# a definition of the maker included.
UNBOUND_NAME = re.compile(r"\b(unbound|UnboundSteps)\b")
# The key itself: only the one class that vouches for a step names it. Whatever else names it
# could copy one into being (std::bit_cast), which no access rule stops; a copy that never
# names it is not read here.
STEP_KEY = re.compile(r"\bStepKey\b")
SESSION_CLASS = re.compile(r"\b(class|struct)\s+Session\b\s*(final\b\s*)?[{:]")
# Any client of the network but the engine's; shutting all of them down at the end is no
# request.
RAW_CLIENT = re.compile(r"(?<![\w])HttpClient\b(?!\s*::\s*(shutdownAll|BodyBuilder)\b)")
# The web views' loader of pages and pictures: its answers are the view's own steps, heard
# whoever is signed in, unless the session's loader binds them.
RAW_PAGE_LOADER = re.compile(r"\bHttpPageLoader\b")

# The engine's own client used past the engine, with the positions of its answers.
ENGINE_CALLS = {
    r"manager\(\)\s*\.\s*(?:get|post|getData)": [2, 3],
    r"manager\(\)\s*\.\s*postMultipart": [3, 4],
}
ENGINE_CALL = re.compile(r"(" + "|".join(ENGINE_CALLS) + r")\s*\(")
# An answer that is bound, named lasting, or none at all.
BOUND_ANSWER = re.compile(
    r"^(inSession\s*\(|lastingAnswer\s*\(|[\w:.()>-]*\bbind\s*\(|\{\s*\}$|nullptr$)")


def strip_comments_and_strings(text):
    """The text with comments, string and character literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:end]))
            i = end
        elif text.startswith('R"', i):
            match = re.match(r'R"([^(]*)\(', text[i:])
            close = ")" + match.group(1) + '"' if match else '"'
            end = text.find(close, i + 2)
            end = n if end < 0 else end + len(close)
            out.append('""' + "".join("\n" for ch in text[i:end] if ch == "\n"))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def strip_comments(text):
    """The text with comments blanked, strings kept, lines kept."""
    return re.sub(r"//[^\n]*|/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text,
                  flags=re.S)


def arguments(text, open_paren):
    """The top-level arguments of the call whose "(" is at open_paren."""
    depth, start, args = 0, open_paren + 1, []
    for i in range(open_paren, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[start:i].strip())
                return args
        elif c == "," and depth == 1:
            args.append(text[start:i].strip())
            start = i + 1
    return args


def refusals(relative, text):
    code = strip_comments_and_strings(text)

    def line(offset):
        return code.count("\n", 0, offset) + 1

    found = []
    if relative in ALLOWED_FILES:
        return found
    for match in ([] if relative in OWN_THREAD_FILES else RAW_THREAD.finditer(code)):
        found.append((line(match.start()), "a thread of the app's own: queue the work on a "
                      "sys::DispatchQueue with a bound task (inSession, <session>.bind) instead"))
    # The include is read from the text as written: the stripped one has no path left.
    uncommented = strip_comments(text)
    raw_steps = ("the platform's raw steps (UnboundStep.h, sys::unbound, sys::UnboundSteps) are "
                 "for the platform and tests: bind the step instead")
    for match in UNBOUND_HEADER.finditer(uncommented):
        found.append((uncommented.count("\n", 0, match.start()) + 1, raw_steps))
    for match in UNBOUND_NAME.finditer(code):
        found.append((line(match.start()), raw_steps))
    if relative != "account/Session.h":
        for match in STEP_KEY.finditer(code):
            found.append((line(match.start()), "sys::StepKey: only account/Session.h vouches for "
                          "a step (bind it, or name its LastingStep)"))
        for match in SESSION_CLASS.finditer(code):
            found.append((line(match.start()), "a second class Session: only account/Session.h "
                          "may vouch for a step"))
    for match in RAW_CLIENT.finditer(code):
        found.append((line(match.start()), "HttpClient past the request engine: use "
                      "InSessionHttpClient"))
    for match in RAW_PAGE_LOADER.finditer(code):
        found.append((line(match.start()), "HttpPageLoader past the session: web views load "
                      "through inSessionPageLoader()"))
    for match in ENGINE_CALL.finditer(code):
        positions = next(p for pattern, p in ENGINE_CALLS.items()
                         if re.fullmatch(pattern, match.group(1)))
        args = arguments(code, match.end() - 1)
        for position in positions:
            if position < len(args) and not BOUND_ANSWER.match(args[position]):
                name = re.sub(r"^[.\->\s]*", "", match.group(1))
                found.append((line(match.start()),
                              f"{name}(): its answer (argument {position + 1}) is neither "
                              "bound (inSession, <session>.bind) nor lastingAnswer"))
    return sorted(found)


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    count = 0
    for folder in APP_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or TEST_ONLY.search(path.name):
                continue
            relative = path.relative_to(root).as_posix()
            for number, what in refusals(relative, path.read_text(errors="replace")):
                print(f"{relative}:{number}: {what}")
                count += 1
    if count:
        print(f"{count} unbound: a session's thread, request or answer acts after its "
              "session only when it names a LastingStep (docs/ARCHITECTURE.md)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
