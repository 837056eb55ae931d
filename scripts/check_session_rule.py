#!/usr/bin/env python3
"""Refuses, in the app's folders, whatever a session starts without being bound to it.

A delayed step goes through postInSession / postAfterInSession (or postLasting /
postAfterLasting with its `LastingStep`), a timer through timerInSession, a request past the
engine through
InSessionHttpClient, and a kit's or a player's answer is passed as inSession(...),
<session>.bind(...) or lastingAnswer(...). Prints "file:line: what" for each raw one and
exits 1 when there is any.

    check_session_rule.py [ROOT]        the tree at ROOT (default: this script's repository)
"""

import re
import sys
from pathlib import Path

APP_FOLDERS = ["account", "app", "chat", "feeds", "goods", "homes", "rewards", "shell",
               "summon", "ui", "wardrobe"]

# The one place that schedules and sends for the session, and the request engine.
ALLOWED_FILES = {"account/SessionSteps.h", "account/SessionSteps.cpp",
                 "shell/HttpRequestEngine.h", "shell/HttpRequestEngine.cpp"}

TEST_ONLY = re.compile(r"(_test\.cpp|(Test|Tests|TestSupport|TestFixture|Cases)\.h)$")

RAW_STEP = re.compile(r"RunLoop::main\(\)\s*\.\s*(post|postAfter|postAt)\s*\(")
RAW_TIMER = re.compile(r"\bTimer\s*::\s*scheduled\s*\(")
LOOP_ALIAS = re.compile(r"RunLoop\s*[&*]\s*(\w+)\s*=")
# Any client of the network but the engine's; shutting all of them down at the end is no
# request.
RAW_CLIENT = re.compile(r"(?<![\w])HttpClient\b(?!\s*::\s*(shutdownAll|BodyBuilder)\b)")

# The kits', the IM client's and the players' calls that take an answer, with the positions of
# their answers.
KIT_CALLS = {
    r"(?:\.|->)\s*payOrder": [2],
    r"(?:\.|->)\s*reverseGeocodeLocation": [1],
    r"PaymentNotice\s*::\s*send": [1],
    r"KitDemoMode\s*::\s*confirm": [2, 3],
    r"(?:\.|->)\s*showShareView": [3],
    r"(?:\.|->)\s*showActionSheet": [5],
    r"(?:\.|->)\s*authorize": [1],
    r"(?:\.|->)\s*getUserInfo": [1],
    r"(?:\.|->)\s*followUser": [3],
    r"(?:\.|->)\s*asyncInit": [1, 2],
    r"(?:\.|->)\s*showItem": [5, 6],
    r"(?:\.|->)\s*asyncStartRecordingWithFileName": [1],
    r"(?:\.|->)\s*asyncStopRecordingWithCompletion": [1],
    r"(?:\.|->)\s*asyncPlayingWithPath": [1],
    r"(?:\.|->)\s*requestRecordPermission": [0],
    r"(?:\.|->)\s*asyncLogin": [2],
    r"(?:\.|->)\s*asyncFetchMessageAttachments": [1],
    r"(?:\.|->)\s*asyncUpdatePushOptions": [0],
    # The engine's own client, used past the engine.
    r"manager\(\)\s*\.\s*(?:get|post|getData)": [2, 3],
    r"manager\(\)\s*\.\s*postMultipart": [3, 4],
}
KIT_CALL = re.compile(r"(" + "|".join(KIT_CALLS) + r")\s*\(")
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
    for match in RAW_STEP.finditer(code):
        found.append((line(match.start()),
                      f"raw {match.group(1)}(): use postInSession/postAfterInSession, or "
                      "postLasting/postAfterLasting with the LastingStep it outlives its "
                      "session for"))
    for alias in LOOP_ALIAS.finditer(code):
        for match in re.finditer(r"\b" + alias.group(1) + r"\s*\.\s*(post|postAfter|postAt)\s*\(",
                                 code):
            found.append((line(match.start()), f"raw {match.group(1)}() through a loop "
                          "reference: use postInSession/postAfterInSession"))
    for match in RAW_TIMER.finditer(code):
        found.append((line(match.start()), "raw Timer::scheduled(): use timerInSession"))
    for match in RAW_CLIENT.finditer(code):
        found.append((line(match.start()), "HttpClient past the request engine: use "
                      "InSessionHttpClient"))
    for match in KIT_CALL.finditer(code):
        positions = next(p for pattern, p in KIT_CALLS.items()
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
        print(f"{count} unbound: a session's step, request or kit answer acts after its "
              "session only when it names a LastingStep (docs/ARCHITECTURE.md)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
