/*
 * Reads, writes, moves and lists files with error results that name the path and the cause. Reads
 * go through readWhole, which enforces the size limit while reading. Writes go through one
 * writeBytesAtomic overload: temporary file, permissions, fsync, close, rename, folder sync, in
 * that order. The temporaries' name format ties three parts together: temporaryName makes it,
 * listFolder hides it, and removeStaleTemporaries deletes what isOwnTemporary recognises, so a
 * change to the format has to be made in all of them.
 */
#include "engine/platform/Files.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvar {

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// Takes the errno value as a parameter because building the text may itself change errno.
std::string describe(std::string_view action, const fs::path& path, int err) {
    std::string text(action);
    text += ' ';
    text += quoted(path);
    text += ": ";
    text += std::strerror(err);
    return text;
}

std::string describe(std::string_view action, const fs::path& path, const std::error_code& ec) {
    return std::string(action) + " " + quoted(path) + ": " + ec.message();
}

// Lets a failing read fill the optional error text and return the empty result in one statement. T
// cannot be deduced from the arguments, so callers name it.
template <class T> std::optional<T> failRead(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return std::nullopt;
}

// Owns one descriptor and closes it on every way out of a scope. It cannot be copied, since two
// owners would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    /// Closes now so the caller sees the error that close reports.
    int close() {
        int result = ::close(fd_);
        // Forgets the number even when close failed; the destructor would otherwise close it
        // again, by which time another open may have received it.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

template <class Buffer>
std::optional<Buffer> readWhole(const fs::path& path, std::string* error) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failRead<Buffer>(error, describe("Could not read", path, errno));
    FileDescriptor file(fd);

    // Asks about the open descriptor rather than the path, so the type and size belong to the very
    // file that is read, even if the path is replaced meanwhile.
    struct stat info {};
    if (::fstat(fd, &info) != 0) return failRead<Buffer>(error, describe("Could not read", path, errno));
    if (S_ISDIR(info.st_mode)) return failRead<Buffer>(error, "Could not read " + quoted(path) + ": it is a folder");
    if (!S_ISREG(info.st_mode))
        return failRead<Buffer>(error, "Could not read " + quoted(path) + ": not a regular file");
    const auto tooLarge = [&] {
        return failRead<Buffer>(error, "Could not read " + quoted(path) + ": larger than " +
                                           std::to_string(Files::kMaxReadSize >> 20) + " MiB");
    };
    if (static_cast<std::uintmax_t>(info.st_size) > Files::kMaxReadSize) return tooLarge();

    // The size is a hint only: the file may change while we read, so read until the end.
    Buffer buffer;
    std::size_t used = 0;
    // One spare byte lets the end be found without growing: a 10-byte file gets an 11-byte buffer,
    // the first read fills 10, and the next one returns 0. A file that reports size 0 starts with
    // 1 byte and doubles as data arrives.
    buffer.resize(static_cast<std::size_t>(info.st_size) + 1);
    for (;;) {
        if (used == buffer.size()) {
            if (buffer.size() > Files::kMaxReadSize) return tooLarge();
            // The buffer may reach one byte over the limit. Filling that last byte proves the file
            // is too large, while a file of exactly kMaxReadSize still fits.
            buffer.resize(std::min<std::size_t>(buffer.size() * 2, Files::kMaxReadSize + 1));
        }
        ssize_t got = ::read(fd, buffer.data() + used, buffer.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            return failRead<Buffer>(error, describe("Could not read", path, errno));
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    if (used > Files::kMaxReadSize) return tooLarge();
    buffer.resize(used);
    return buffer;
}

/// Makes a rename or unlink in `folder` survive a power cut.
int syncFolder(const fs::path& folder) {
    // Returns an errno value, 0 for success, and so does the test replacement; callers turn
    // anything else into a warning.
    if (Files::folderSyncForTests) return Files::folderSyncForTests(folder);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; that is no failure of ours.
    return (result == EINVAL || result == ENOTSUP) ? 0 : result;
}

// A bare file name has an empty parent path, which cannot be opened for syncing, so it becomes
// ".".
fs::path folderOf(const fs::path& path) {
    fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

std::string temporaryName(std::string_view targetName, int attempt) {
    // Shared by all threads, so two writers in one process get different names even for the same
    // target at the same instant; the pid separates processes.
    static std::atomic<unsigned> counter{0};
    // Keep room under the 255-byte name limit for the decorations, cutting between characters.
    std::size_t keep = std::min<std::size_t>(targetName.size(), 180);
    // Steps back while the first dropped byte is a UTF-8 continuation byte (10xxxxxx). If a
    // three-byte character fills bytes 179 to 181, keep goes from 180 to 179 and the whole
    // character is dropped.
    while (keep > 0 && keep < targetName.size() && (static_cast<unsigned char>(targetName[keep]) & 0xC0) == 0x80)
        --keep;
    std::string name = "." + std::string(targetName.substr(0, keep)) + ".";
    auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    // The buffer bounds the length: 180 bytes of target, 2 dots, at most 63 of tail and 6 of
    // suffix make 251, under the 255 limit.
    char tail[64];
    std::snprintf(tail, sizeof tail, "%ld-%u-%llx-%d", static_cast<long>(::getpid()),
                  counter.fetch_add(1, std::memory_order_relaxed), stamp & 0xffffffffull, attempt);
    name += tail;
    name += Files::kTemporarySuffix;
    return name;
}

bool isTemporaryName(std::string_view name) {
    return name.size() > Files::kTemporarySuffix.size() + 1 && name.front() == '.' &&
           name.ends_with(Files::kTemporarySuffix);
}

/// The time in the names of files kept aside, local time to the second.
std::string stampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &parts);
    return text;
}

} // namespace

std::optional<std::string> Files::readText(const fs::path& path, std::string* error) {
    return readWhole<std::string>(path, error);
}

std::optional<std::vector<std::uint8_t>> Files::readBytes(const fs::path& path, std::string* error) {
    return readWhole<std::vector<std::uint8_t>>(path, error);
}

FileResult Files::writeTextAtomic(const fs::path& path, std::string_view text) {
    return writeBytesAtomic(path, text.data(), text.size());
}

FileResult Files::writeBytesAtomic(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    return writeBytesAtomic(path, bytes.data(), bytes.size());
}

FileResult Files::writeBytesAtomic(const fs::path& path, const void* data, std::size_t size) {
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..")
        return FileResult::failure("Could not write " + quoted(path) + ": not a file name");
    // The temporary has to be in the target's own folder, because rename is atomic only within one
    // file system.
    const fs::path folder = folderOf(path);

    fs::path temporary;
    int fd = -1;
    // O_EXCL makes open fail on a name that exists instead of writing into someone else's file. A
    // taken name or an interrupted call gets a fresh name, up to 16 times; other errors end the
    // loop at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = folder / ::zelvar::temporaryName(name, attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR) break;
    }
    if (fd < 0) return FileResult::failure(describe("Could not write", path, errno));

    FileDescriptor file(fd);
    // Every failure from here on goes through this, so the temporary is removed and the target
    // stays as it was. The descriptor may already be closed when close itself failed, hence the
    // test.
    const auto abandon = [&](int err) {
        if (file.get() >= 0) file.close();
        ::unlink(temporary.c_str());
        return FileResult::failure(describe("Could not write", path, err));
    };

    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    // write may accept fewer bytes than asked, so it continues from what is done. With size 0 the
    // loop is skipped and an empty file results.
    while (done < size) {
        ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        done += static_cast<std::size_t>(put);
    }
    // The replaced file's permissions, not the umask's, so a player's choice survives a save.
    struct stat previous {};
    // With no regular file at the target, stat or the type test ends the condition and the new
    // file keeps 0666 less the umask.
    if (::stat(path.c_str(), &previous) == 0 && S_ISREG(previous.st_mode) &&
        ::fchmod(fd, previous.st_mode & 07777) != 0)
        return abandon(errno);
    // Must come before the rename: otherwise a power cut could leave the new name in place with
    // contents that never reached the disk.
    if (::fsync(fd) != 0) return abandon(errno);
    // Some file systems report a failed write only at close, so this too is checked while the old
    // file is still in place.
    if (file.close() != 0) return abandon(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon(errno);
    FileResult result = FileResult::success();
    // The rename has already replaced the file, so reporting failure now would be wrong; ok stays
    // true and only the warning is set.
    if (int err = syncFolder(folder); err != 0) {
        result.warning = describe("Wrote but could not sync the folder of", path, err);
        Log::warning("Files: ", result.warning);
    }
    return result;
}

bool Files::exists(const fs::path& path) {
    // The error_code overloads do not throw on file system errors; here and in the next two
    // functions a path that cannot be examined counts as false.
    std::error_code ec;
    return fs::exists(path, ec);
}

bool Files::isFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool Files::isDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

FileResult Files::remove(const fs::path& path) {
    std::error_code ec;
    if (fs::remove(path, ec)) return FileResult::success();
    // fs::remove returns false both for an error and for a missing path; only the error sets ec.
    if (ec) return FileResult::failure(describe("Could not delete", path, ec));
    return FileResult::failure("Could not delete " + quoted(path) + ": it does not exist");
}

FileResult Files::move(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    // rename cannot cross file systems. A regular file is then copied, within the read limit, and
    // the source is deleted only once the copy is written; a folder ends in the error below.
    if (ec == std::errc::cross_device_link && isFile(from)) {
        std::string error;
        auto bytes = readBytes(from, &error);
        if (!bytes) return FileResult::failure(error);
        if (auto written = writeBytesAtomic(to, *bytes); !written) return written;
        return remove(from);
    }
    if (ec) return FileResult::failure("Could not move " + quoted(from) + " to " + quoted(to) + ": " + ec.message());
    int err = syncFolder(folderOf(to));
    // Moving between folders changes both, so both are synced, the destination first.
    if (err == 0 && folderOf(from) != folderOf(to)) err = syncFolder(folderOf(from));
    FileResult result = FileResult::success();
    if (err != 0) {
        result.warning = describe("Moved but could not sync the folder of", to, err);
        Log::warning("Files: ", result.warning);
    }
    return result;
}

FileResult Files::createFolder(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return FileResult::failure(describe("Could not create the folder", path, ec));
    if (!isDirectory(path))
        return FileResult::failure("Could not create the folder " + quoted(path) + ": a file is in the way");
    return FileResult::success();
}

std::optional<std::vector<std::string>> Files::listFolder(const fs::path& path, std::string_view extension,
                                                          std::string* error) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return failRead<std::vector<std::string>>(error, describe("Could not list", path, ec));
    std::vector<std::string> names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string name = it->path().filename().string();
        if (isTemporaryName(name)) continue;
        // The name must be longer than the extension, so a file called just ".build" is not listed
        // for ".build".
        if (!extension.empty() && !(name.size() > extension.size() && name.ends_with(extension))) continue;
        names.push_back(std::move(name));
    }
    // A failed increment ends the loop like the normal end does; without this test a partial list
    // would pass as complete.
    if (ec) return failRead<std::vector<std::string>>(error, describe("Could not list", path, ec));
    std::sort(names.begin(), names.end());
    return names;
}

std::string Files::temporaryName(std::string_view targetName) { return ::zelvar::temporaryName(targetName, 0); }

bool Files::isOwnTemporary(std::string_view name) {
    // "." target "." pid "-" counter "-" hex stamp "-" attempt suffix
    if (!isTemporaryName(name)) return false;
    // Fields are taken from the right, because the target name may itself contain dots and dashes.
    // ".a.build.41-0-1f-0.zvtmp" loses its attempt 0, stamp 1f, counter 0 and pid 41, leaving
    // "a.build", which must not be empty.
    std::string_view rest = name.substr(1, name.size() - 1 - kTemporarySuffix.size());
    const auto takeField = [&](bool hex) {
        std::size_t n = 0;
        while (n < rest.size() && n < 20 &&
               (std::isdigit(static_cast<unsigned char>(rest[rest.size() - 1 - n])) ||
                (hex && std::isxdigit(static_cast<unsigned char>(rest[rest.size() - 1 - n])))))
            ++n;
        if (n == 0) return false;
        rest.remove_suffix(n);
        return true;
    };
    const auto takeChar = [&](char c) {
        if (rest.empty() || rest.back() != c) return false;
        rest.remove_suffix(1);
        return true;
    };
    return takeField(false) && takeChar('-') && takeField(true) && takeChar('-') && takeField(false) &&
           takeChar('-') && takeField(false) && takeChar('.') && !rest.empty();
}

std::optional<fs::path> Files::keepAside(const fs::path& path, std::string_view reason, std::string* error) {
    if (!isFile(path)) return failRead<fs::path>(error, "Could not keep " + quoted(path) + " aside: it is not a file");
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    const std::string base = stem + ".damaged-" + stampNow();
    // The stamp has one-second resolution, so a second copy of "a.build" within that second gets
    // "-2" before the extension, and so on up to "-100".
    for (int n = 1; n <= 100; ++n) {
        fs::path aside = folderOf(path) / (base + (n == 1 ? "" : "-" + std::to_string(n)) + extension);
        if (exists(aside)) continue;
        // A hard link never replaces an existing file, so a name taken meanwhile is not lost.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            if (::unlink(path.c_str()) != 0) {
                // Saved first, because the unlink that takes back the new name may overwrite
                // errno.
                const int err = errno;
                ::unlink(aside.c_str());
                return failRead<fs::path>(error, describe("Could not keep aside", path, err));
            }
        } else if (errno == EEXIST) {
            continue;
        } else if (auto moved = move(path, aside); !moved) {
            return failRead<fs::path>(error, moved.error);
        }
        // The result is ignored: the file already has its new name, and only its survival of a
        // power cut is in question.
        syncFolder(folderOf(path));
        Log::warning("Files: kept the damaged file ", quoted(path), " aside as ", quoted(aside), ": ", reason);
        return aside;
    }
    return failRead<fs::path>(error, "Could not keep " + quoted(path) + " aside: too many damaged copies");
}

int Files::removeStaleTemporaries(const fs::path& folder, std::chrono::seconds minimumAge) {
    int removed = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    const auto now = fs::file_time_type::clock::now();
    // An error opening or advancing the walk stops it, and the count so far is returned; a missing
    // folder gives 0.
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        // is_regular_file follows links, so a link to a regular file passes it and needs the
        // second test.
        if (!it->is_regular_file(entryError) || it->is_symlink(entryError)) continue;
        const std::string name = it->path().filename().string();
        if (!isOwnTemporary(name)) continue;
        const auto changed = it->last_write_time(entryError);
        // A file whose age cannot be read is kept, as is one dated in the future, whose age is
        // negative.
        if (entryError || now - changed < minimumAge) continue;
        if (fs::remove(it->path(), entryError)) {
            ++removed;
            Log::info("Files: removed the stale temporary ", quoted(it->path()));
        }
    }
    return removed;
}

} // namespace zelvar
