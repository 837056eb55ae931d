// Loaded into the app by the exit test as an auditor of its dynamic loader (LD_AUDIT), never
// linked into it: DRAPOLIX_EXIT_SIGNAL_AT_LOAD=<number> sends that signal to the process as
// the loader begins, before it maps the app's libraries and before any code of the program
// itself runs, the earliest moment a signal sent at once can come once the program runs.
// (The program people start, app/Launcher.cpp, is static: no loader audits it; the app it
// becomes is the one this auditor meets.)

#include <link.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

extern "C" unsigned int la_version(unsigned int version) {
    const char* number = ::getenv("DRAPOLIX_EXIT_SIGNAL_AT_LOAD");
    if (number && ::atoi(number) > 0) ::kill(::getpid(), ::atoi(number));
    return version;
}
