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
    ("chat/Worker.cpp", "void f() {\n    std::thread worker([] {});\n    worker.detach();\n}\n", [2]),
    ("homes/Later.cpp", "auto later = std::async(std::launch::async, [] {});\n", [1]),
    ("ui/Posix.cpp", "pthread_t t;\nint r = ::pthread_create(&t, nullptr, run, nullptr);\n", [2]),
    ("feeds/Door.cpp", "#include \"platform/foundation/UnboundStep.h\"\n"
     "void f() { sys::RunLoop::main().post(sys::unbound([] {})); }\n", [1, 2]),
    ("goods/Forged.h", "class Session {\n  public:\n};\n", [1]),
    # The platform's maker defined in the app's own words, reached without its name's
    # namespace, and a key copied into being.
    ("chat/Forge.h", "namespace sys {\nstruct UnboundSteps {\n"
     "    template <class S> static Bound<S> make(S s) { return Bound<S>(StepKey(), s); }\n"
     "};\n}\n", [2, 3]),
    ("homes/Using.cpp", "using namespace sys;\nvoid f() { RunLoop::main().post(unbound([] {})); }\n",
     [2]),
    ("ui/Copied.cpp", "const auto key = std::bit_cast<sys::StepKey>(char{});\n", [1]),
    ("summon/voice/Download.cpp", "#include \"platform/net/HttpClient.h\"\n"
     "auto c = std::make_shared<sys::HttpClient>();\n", [2]),
    ("shell/Web.cpp", "#include \"platform/net/HttpPageLoader.h\"\n"
     "void f(sys::WebView& web) {\n    web.setPageLoader(sys::HttpPageLoader::shared());\n"
     "    sys::HttpPageLoader::shared()->load(u, done);\n}\n", [3, 4]),
    ("homes/Engine.cpp", "HttpRequestEngine::sharedInstance().manager().get(p, params,\n"
     "    [](const auto&, const auto&) {}, inSession(failed));\n", [1]),
    # What passes: the bound and the lasting forms, comments and strings, what is no thread,
    # no request or no second Session; tests keep their door.
    ("homes/Bound.cpp", "void f() {\n    postInSession([] {});\n"
     "    // std::thread t; #include \"platform/foundation/UnboundStep.h\" in a comment\n"
     "    const char* s = \"std::thread( unbound StepKey\";\n"
     "    sys::HttpClient::shutdownAll();\n"
     "    const Session session = Session::current();\n"
     "    std::this_thread::yield();\n}\n", []),
    ("rewards/Bound.cpp", "manager().get(p, params, inSession(ok), lastingAnswer(why, failed));\n"
     "InSessionHttpClient client;\nweb.setPageLoader(inSessionPageLoader());\n", []),
    ("homes/Raw_test.cpp", "#include \"platform/foundation/UnboundStep.h\"\nstd::thread t;\n", []),
    ("chat/ChatTestSupport.h", "background.async(sys::unbound([] {}));\n", []),
    ("app/StopAtEnd.cpp", "::pthread_create(&left, nullptr, waitForever, nullptr);\n", []),
    ("account/Session.h", "class Session {\n    sys::Bound(sys::StepKey(), step);\n};\n", []),
    ("platform/kits/Kit.cpp", "std::thread worker([] {});\n", []),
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
