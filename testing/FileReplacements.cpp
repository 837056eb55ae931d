/*
 * Counts how often a file was moved into place or closed after writing, by watching its directory,
 * since a watch on the file itself would not report a new one renamed over it.
 */
#include "testing/FileReplacements.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace testing {

FileReplacements::FileReplacements(const std::filesystem::path& file)
    : name_(file.filename()), fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 ||
        inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        throw std::runtime_error("cannot watch " + file.parent_path().string());
    }
}

FileReplacements::~FileReplacements() {
    if (fd_ >= 0) close(fd_);
}

int FileReplacements::count() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        // The descriptor does not block, so a read without pending events fails and ends the loop.
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && name_ == event->name) ++count_;
            // Each event is followed by `len` bytes of name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return count_;
}

}  // namespace testing
