#!/usr/bin/env python3
"""The session rule's check on small trees: what it refuses (by file and line) and what it lets
pass. Prints each failing case; exits 1 on a failure."""

import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().parent / "check_session_rule.py"

# (file, text, the lines refused)
CASES = [
    ("homes/Raw.cpp", "void f() {\n    sys::RunLoop::main().post([] {});\n}\n", [2]),
    ("ui/RawAfter.cpp", "void f() {\n  sys::RunLoop::main()\n      .postAfter(1, [] {});\n}\n", [2]),
    ("chat/Alias.cpp", "void f() {\n  sys::RunLoop& loop = sys::RunLoop::main();\n"
     "  loop.postAt(3, [] {});\n}\n", [3]),
    ("feeds/Tick.cpp", "auto t = sys::Timer::scheduled(1, true, tick);\n", [1]),
    ("summon/voice/Download.cpp", "#include \"platform/net/HttpClient.h\"\n"
     "auto c = std::make_shared<sys::HttpClient>();\n", [2]),
    ("rewards/Pay.cpp", "void f() {\n  kit.payOrder(order, scheme,\n"
     "               [](const sys::Value&) {});\n}\n", [2]),
    ("rewards/Share.cpp", "kit.followUser(p, 1, name, std::move(result));\n", [1]),
    ("goods/Trade.cpp", "service->showItem(vc, false, id, 0, params, inSession(ok),\n"
     "                  [](const sys::Error&) {});\n", [1]),
    # What passes: the bound and the lasting forms, comments and strings, what is no request.
    ("homes/Bound.cpp", "void f() {\n    postInSession([] {});\n"
     "    postAfterLasting(LastingStep::HeadlessWindowPrint, 0, [] {});\n"
     "    // sys::RunLoop::main().post(x) in a comment\n"
     "    const char* s = \"sys::RunLoop::main().post(\";\n"
     "    sys::HttpClient::shutdownAll();\n"
     "    sys::RunLoop::main().cancel(id);\n}\n", []),
    ("rewards/Bound.cpp", "kit.payOrder(order, scheme, lastingAnswer(LastingStep::KitPaymentAnswer, f));\n"
     "kit.authorize(p, inSession([] {}));\n"
     "kit.getUserInfo(p, session.bind([] {}));\n"
     "InSessionHttpClient client;\n", []),
    ("homes/Raw_test.cpp", "sys::RunLoop::main().post([] {});\n", []),
    ("platform/kits/Kit.cpp", "sys::RunLoop::main().post([] {});\n", []),
    ("account/SessionSteps.cpp", "sys::RunLoop::main().post(session.bind(step));\n", []),
]


def main():
    failures = 0
    for name, text, lines in CASES:
        with tempfile.TemporaryDirectory() as root:
            path = Path(root) / name
            path.parent.mkdir(parents=True)
            path.write_text(text)
            run = subprocess.run([sys.executable, str(CHECK), root], capture_output=True,
                                 text=True)
            refused = [int(row.split(":")[1]) for row in run.stdout.splitlines()
                       if row.startswith(name + ":")]
            expected_code = 1 if lines else 0
            if refused != lines or run.returncode != expected_code:
                failures += 1
                print(f"FAIL {name}: refused lines {refused} (exit {run.returncode}), "
                      f"expected {lines}\n{run.stdout}")
            else:
                print(f"ok   {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
