/*
 * Implements the safe-writing scheme with POSIX calls. A SafeFileWriter goes through Open, any
 * number of Write calls, an optional KeepModeOf, and then Commit. Every failure goes through Fail,
 * which records the error and calls Abandon, so afterwards the writer holds no descriptor and no
 * temporary, and later calls report that the file is not open. WriteFileSafely and CopyFileSafely
 * each drive one writer. The folder functions create only what is missing, with mode 0700, and
 * report failure through Report into an optional error text.
 */
#include "base/safe_file.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Longest file name most file systems keep; the temporary's name must fit too.
constexpr std::size_t kMaxNameLength = 255;
// Copies go through a buffer of 1 << 20 bytes, one MiB.
constexpr std::size_t kCopyChunk = 1 << 20;

std::string WithoutTrailingSeparators(std::string path) {
    // A lone "/" is kept so the root stays a path: "/a/b//" gives "/a/b", and "/" stays "/".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string FolderPart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // A bare name such as "x.ini" gives ".", and a name directly under the root gives "/".
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NamePart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".name.XXXXXX" beside the target: hidden, and recognisable as ours.
std::string TemporaryTemplate(const std::string& target) {
    const std::string suffix = ".XXXXXX";
    std::string name = NamePart(target);
    // Room for the name is 255 - 7 - 1 = 247 characters, so "." + name + ".XXXXXX" stays within
    // 255; a longer target name is cut.
    const std::size_t room = kMaxNameLength - suffix.size() - 1;
    if (name.size() > room) {
        name.resize(room);
    }
    const std::string folder = FolderPart(target);
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    return prefix + "." + name + suffix;
}

bool WriteAll(int descriptor, std::string_view bytes) {
    // write may take fewer bytes than asked, so the loop goes on with the rest; a call interrupted
    // by a signal is tried again.
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Syncing the folder itself makes a rename or a new name in it last across a power cut.
int FlushFolder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    const int result = ::fsync(descriptor) == 0 ? 0 : errno;
    ::close(descriptor);
    return result;
}

// Always false, so callers can end with return Report(...).
bool Report(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

}  // namespace

std::string SystemErrorText(int errorNumber) {
    return std::strerror(errorNumber);
}

SafeFileWriter::SafeFileWriter(std::string target) : target_(std::move(target)) {}

SafeFileWriter::~SafeFileWriter() {
    Abandon();
}

void SafeFileWriter::UseTemporaryName(std::string prefix, std::string suffix) {
    prefix_ = std::move(prefix);
    suffix_ = std::move(suffix);
}

bool SafeFileWriter::Fail(int errorNumber) {
    errorNumber_ = errorNumber;
    error_ = SystemErrorText(errorNumber);
    Abandon();
    return false;
}

bool SafeFileWriter::Open() {
    // A writer opened a second time first discards its earlier temporary.
    Abandon();
    if (target_.empty() || target_.back() == '/') {
        errorNumber_ = ENOENT;
        error_ = "No file name";
        return false;
    }
    const std::string folder = FolderPart(target_);
    // With prefix "p" and suffix ".tmp" in folder "/d", the template is "/d/pXXXXXX.tmp"; a target
    // with no folder gives "./pXXXXXX.tmp".
    const std::string name =
        prefix_.empty() && suffix_.empty()
            ? TemporaryTemplate(target_)
            : (folder == "/" ? "" : folder) + "/" + prefix_ + "XXXXXX" + suffix_;
    // mkstemps replaces the six X characters in place, so it needs a writable, zero-terminated
    // copy; the final name is read back from it afterwards.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // mkstemps creates the file with O_CREAT | O_EXCL and mode 0600: a name
    // that already exists, a link included, is never opened.
    const int descriptor = ::mkstemps(buffer.data(), static_cast<int>(suffix_.size()));
    if (descriptor < 0) {
        return Fail(errno);
    }
    ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    descriptor_ = descriptor;
    temporary_ = buffer.data();
    error_.clear();
    errorNumber_ = 0;
    return true;
}

bool SafeFileWriter::Write(std::string_view bytes) {
    if (descriptor_ < 0) {
        errorNumber_ = EBADF;
        error_ = "The file is not open";
        return false;
    }
    return WriteAll(descriptor_, bytes) || Fail(errno);
}

void SafeFileWriter::KeepModeOf(const std::string& existingFile) {
    struct stat status {};
    if (::stat(existingFile.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        // Only the read and write bits are kept, so 0755 becomes 0644 and a set-user-ID bit is
        // dropped. The mode is applied at Commit, so this may be called at any time before it.
        mode_ = static_cast<int>(status.st_mode & 0666);
    }
}

bool SafeFileWriter::Commit() {
    if (descriptor_ < 0) {
        errorNumber_ = EBADF;
        error_ = "The file is not open";
        return false;
    }
    // The temporary is already 0600, so fchmod is needed only for a kept mode.
    if (mode_ != 0600 && ::fchmod(descriptor_, static_cast<mode_t>(mode_)) != 0) {
        return Fail(errno);
    }
    // The data reaches the disk before the rename, so the target never names a file whose contents
    // are still only in memory.
    if (::fsync(descriptor_) != 0) {
        return Fail(errno);
    }
    // close can report a write error that fsync did not; the descriptor is forgotten either way,
    // so Abandon does not close it twice.
    const int closed = ::close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) {
        return Fail(errno);
    }
    // rename replaces the target in one step only within one file system, which is why the
    // temporary is made beside it.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return Fail(errno);
    }
    // Cleared so the destructor's Abandon does not unlink a name that no longer belongs to this
    // writer.
    temporary_.clear();
    // The rename is done; a folder that cannot be flushed does not undo it.
    FlushFolder(FolderPart(target_));
    return true;
}

void SafeFileWriter::Abandon() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool WriteFileSafely(const std::string& target, std::string_view contents, std::string* error) {
    SafeFileWriter writer(target);
    // On any failure the writer's destructor removes the temporary.
    if (writer.Open() && writer.Write(contents) && writer.Commit()) {
        return true;
    }
    return Report(error, writer.Error());
}

bool CopyFileSafely(const std::string& source, const std::string& target, std::string* error) {
    const int input = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        return Report(error, SystemErrorText(errno));
    }
    struct stat status {};
    // fstat checks the file actually opened, not whatever the name points to later; a folder or a
    // device is refused.
    if (::fstat(input, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(input);
        return Report(error, "Not a regular file");
    }
    SafeFileWriter writer(target);
    if (!writer.Open()) {
        ::close(input);
        return Report(error, writer.Error());
    }
    std::vector<char> chunk(kCopyChunk);
    for (;;) {
        const ssize_t got = ::read(input, chunk.data(), chunk.size());
        // A read interrupted by a signal is retried; a read of 0 bytes ends the copy.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int readError = errno;
            ::close(input);
            return Report(error, SystemErrorText(readError));
        }
        if (got == 0) {
            break;
        }
        if (!writer.Write(std::string_view(chunk.data(), static_cast<std::size_t>(got)))) {
            ::close(input);
            return Report(error, writer.Error());
        }
    }
    ::close(input);
    // The source's mode is not carried over, so the copy stays 0600.
    return writer.Commit() || Report(error, writer.Error());
}

bool AppendToFilePrivately(const std::string& path, std::string_view text) {
    // O_APPEND puts each write at the current end of the file; O_NOFOLLOW makes open fail on a
    // link at the name; 0600 applies only when the file is created.
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    const bool written = WriteAll(descriptor, text);
    // True only when both the write and the close succeed; the close runs either way.
    return ::close(descriptor) == 0 && written;
}

bool EnsurePrivateFolder(const std::string& path, std::string* error) {
    // Without the trailing separator, so a link at the name is seen as a link.
    const std::string folder = WithoutTrailingSeparators(path);
    if (folder.empty()) {
        return Report(error, "No folder name");
    }
    // Creating first and looking only on EEXIST leaves no gap between a check and the creation.
    if (::mkdir(folder.c_str(), 0700) == 0) {
        return true;
    }
    if (errno != EEXIST) {
        return Report(error, SystemErrorText(errno));
    }
    struct stat status {};
    // lstat does not follow links, so a link to a folder is refused here.
    if (::lstat(folder.c_str(), &status) != 0) {
        return Report(error, SystemErrorText(errno));
    }
    if (!S_ISDIR(status.st_mode)) {
        return Report(error, "Not a folder: " + folder);
    }
    return true;
}

bool EnsurePrivateFolders(const std::string& path, std::string* error) {
    const std::string folder = WithoutTrailingSeparators(path);
    // Each pass examines one more leading part: for "/home/u/data" the parts are "/home",
    // "/home/u" and "/home/u/data". Starting the search at 1 skips the root's own slash.
    std::size_t next = folder.find('/', 1);
    for (;;) {
        const std::string part = folder.substr(0, next);
        struct stat status {};
        // Folders on the way that exist (links to folders included) are the
        // user's own; only missing ones are made.
        if (::stat(part.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                return Report(error, SystemErrorText(errno));
            }
            // EnsurePrivateFolder also accepts the part if a real folder appears there in the
            // meantime.
            if (!EnsurePrivateFolder(part, error)) {
                return false;
            }
        } else if (!S_ISDIR(status.st_mode)) {
            return Report(error, "Not a folder: " + part);
        }
        if (next == std::string::npos) {
            return true;
        }
        next = folder.find('/', next + 1);
    }
}

bool CreateNewPrivateFolder(const std::string& path, std::string* error) {
    const std::string folder = WithoutTrailingSeparators(path);
    if (folder.empty()) {
        return Report(error, "No folder name");
    }
    // mkdir fails with EEXIST for anything at the name, a dangling link included, so success means
    // the folder was made here.
    if (::mkdir(folder.c_str(), 0700) != 0) {
        return Report(error, SystemErrorText(errno));
    }
    return true;
}
