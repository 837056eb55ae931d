#include "platform/foundation/File.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Paths.h"

namespace sys {
namespace {

constexpr std::string_view kTemporaryMark = ".tmp";

void setErrno(std::error_code* error, int code) {
    if (error) *error = std::error_code(code, std::generic_category());
}

// ".<name>.tmp<pid>-<counter>": the name writeFileAtomically() gives its temporary file.
std::filesystem::path temporaryPath(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    return path.parent_path() / ("." + path.filename().string() + std::string(kTemporaryMark) +
                                 std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

// Makes writeFileAtomically()'s temporary file beside `path` and names it in `temp`: always a
// new file, so that nothing left under its name (a link another user placed in a shared
// folder, a file of an earlier process with the same id) is written through or reused; a name
// that is taken gives way to the next. The descriptor, or -1 with errno set.
int createTemporary(const std::filesystem::path& path, mode_t mode, std::filesystem::path& temp) {
    constexpr int kNamesTried = 100;
    for (int tried = 0; tried < kNamesTried; ++tried) {
        temp = temporaryPath(path);
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The process id in a temporary file's name, or none when the name is not one.
std::optional<pid_t> writerOfTemporary(std::string_view name) {
    if (!name.starts_with('.')) return std::nullopt;
    const std::size_t dash = name.rfind('-');
    const std::size_t mark = name.rfind(kTemporaryMark, dash);
    if (dash == std::string_view::npos || mark == std::string_view::npos || mark < 2) {
        return std::nullopt;
    }
    const std::string_view pidText =
        name.substr(mark + kTemporaryMark.size(), dash - mark - kTemporaryMark.size());
    const std::string_view counterText = name.substr(dash + 1);
    pid_t pid = 0;
    unsigned counter = 0;
    const auto pidEnd = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    const auto counterEnd =
        std::from_chars(counterText.data(), counterText.data() + counterText.size(), counter);
    if (pidText.empty() || counterText.empty() || pidEnd.ec != std::errc() ||
        pidEnd.ptr != pidText.data() + pidText.size() || counterEnd.ec != std::errc() ||
        counterEnd.ptr != counterText.data() + counterText.size() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

bool processRuns(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Everything left to read from `fd`, whose fstat() is `info`; none on a read error.
std::optional<Data> readToEnd(int fd, const struct stat& info, std::error_code* error = nullptr) {
    Data bytes;
    if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[65536];
    while (true) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            setErrno(error, errno);
            return std::nullopt;
        }
        if (n == 0) return bytes;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

// The folders whose entries a write into `folder` changes: `folder` itself, and each level
// above it up to the first that is there already when some are missing (the write makes them).
std::vector<std::filesystem::path> foldersChangedByWriteIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> levels;
    for (std::filesystem::path level = folder;; level = level.parent_path()) {
        levels.push_back(level.empty() ? "." : level);
        std::error_code ec;
        if (level.empty() || level == level.parent_path() ||
            std::filesystem::exists(std::filesystem::symlink_status(level, ec))) {
            return levels;
        }
    }
}

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

}  // namespace

bool flushFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    if (::fsync(fd.get()) != 0) {
        const int reason = errno;
        fd.close();
        errno = reason;
        return false;
    }
    return fd.close();
}

std::optional<Data> readFile(const std::filesystem::path& path, std::error_code* error) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        setErrno(error, errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        setErrno(error, errno);
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        setErrno(error, EISDIR);
        return std::nullopt;
    }
    return readToEnd(fd.get(), info, error);
}

std::optional<Data> readOwnFile(const std::filesystem::path& path) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        return std::nullopt;
    }
    return readToEnd(fd.get(), info);
}

bool isOwnFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::filesystem::perms permissions, std::error_code* error) {
    std::error_code ignored;
    const std::vector<std::filesystem::path> changedFolders =
        foldersChangedByWriteIn(path.parent_path());
    if (path.has_parent_path()) Paths::makeMissingFolders(path.parent_path());
    std::filesystem::path temp;
    FileDescriptor fd(createTemporary(path, static_cast<mode_t>(permissions), temp));
    if (fd.get() < 0) {
        setErrno(error, errno);
        return false;
    }
    const auto failed = [&] {
        setErrno(error, errno);
        std::filesystem::remove(temp, ignored);
        return false;
    };
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed();
        written += static_cast<std::size_t>(n);
    }
    // The mode given to open() is narrowed by the umask; set exactly what was asked.
    if (::fchmod(fd.get(), static_cast<mode_t>(permissions)) != 0) return failed();
    if (::fsync(fd.get()) != 0) return failed();
    if (!fd.close()) return failed();
    if (std::rename(temp.c_str(), path.c_str()) != 0) return failed();
    // The new name is an entry of the folder, and a folder made for it an entry of its own
    // parent: until those are on disk too, a power cut may leave the old file or no file
    // under the name, whatever a caller committed since on the strength of it.
    for (const std::filesystem::path& folder : changedFolders) {
        if (!flushFolder(folder)) {
            setErrno(error, errno);
            return false;
        }
    }
    return true;
}

bool writeFileAtomically(const std::filesystem::path& path, const Data& bytes,
                         std::filesystem::perms permissions, std::error_code* error) {
    return writeFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        permissions, error);
}

std::size_t removeStaleTemporaryFiles(const std::filesystem::path& root) {
    using namespace std::chrono_literals;
    const auto oldest = std::filesystem::file_time_type::clock::now() - 1h;
    std::size_t removed = 0;
    std::error_code ec;
    // Symbolic links are not followed: nothing outside the root is touched.
    for (auto it = std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const auto pid = writerOfTemporary(it->path().filename().string());
        std::error_code statError;
        if (!pid || !it->is_regular_file(statError)) continue;
        const auto modified = it->last_write_time(statError);
        const bool stale = !processRuns(*pid) || (!statError && modified < oldest);
        if (stale && std::filesystem::remove(it->path(), statError)) ++removed;
    }
    return removed;
}

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path,
                                               std::string_view label, std::error_code* error) {
    const std::string base = path.filename().string() + "." + std::string(label) + "-" + utcStamp();
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const auto target =
            path.parent_path() / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
        // Never replaces a file kept aside earlier.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            return target;
        }
        if (errno != EEXIST) break;
    }
    setErrno(error, errno);
    return std::nullopt;
}

bool removeFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::remove(path, ec);
}

}  // namespace sys
