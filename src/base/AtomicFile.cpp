// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtomicFile.h"

#include "WriteAll.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace nimbrel {

namespace {

// Replaces a file by filling a temporary sibling and renaming it over the target, so a failure in
// any step up to the rename leaves the old contents alone. Failures come back as text built from
// errno, and an empty optional means success. The writer and the clean-up share one name prefix,
// which is how leftovers are matched to their target.
std::string describe(const std::string& what, const std::filesystem::path& path, int error)
{
    return what + " " + path.string() + ": " + std::strerror(error);
}

// Like `mkdir -p`, but new folders get `permissions` (XDG asks for 0700).
std::optional<std::string> createFolders(const std::filesystem::path& folder, mode_t permissions)
{
    std::vector<std::filesystem::path> missing;
    // Climbs to the nearest existing folder, collecting the absent ones deepest first. For /a/b/c
    // with only /a present, that gives /a/b/c, /a/b, so the creating loop runs in reverse.
    for (auto current = folder; !current.empty() && current != current.root_path();
         current = current.parent_path()) {
        struct stat info {};
        if (::stat(current.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                return describe("Cannot create folder", current, ENOTDIR);
            }
            break;
        }
        missing.push_back(current);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // Another process may create the folder after the stat above, so EEXIST counts as success.
        if (::mkdir(it->c_str(), permissions) != 0 && errno != EEXIST) {
            return describe("Cannot create folder", *it, errno);
        }
    }
    return std::nullopt;
}

void syncFolder(const std::filesystem::path& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

std::string AtomicFile::temporaryPrefix(const std::filesystem::path& file)
{
    return "." + file.filename().string() + ".tmp-";
}

std::optional<std::string> AtomicFile::write(const std::filesystem::path& file,
                                             std::string_view contents, mode_t filePermissions,
                                             mode_t folderPermissions)
{
    const std::filesystem::path folder = file.parent_path();
    if (auto error = createFolders(folder, folderPermissions)) {
        return error;
    }

    // A rename cannot cross file systems, hence the target's own folder. mkostemp overwrites the
    // six X characters in place with a unique ending.
    std::string temporary = (folder / (temporaryPrefix(file) + "XXXXXX")).string();
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return describe("Cannot create a file in", folder, errno);
    }

    auto fail = [&](const std::string& what) {
        // Saved first, since close and unlink may change errno.
        const int error = errno;
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return describe(what, temporary, error);
    };
    if (::fchmod(descriptor, filePermissions) != 0) {
        return fail("Cannot set the permissions of");
    }
    if (!writeAll(descriptor, contents)) {
        return fail("Cannot write");
    }
    // Must come before the rename, or a crash could leave the target's name on data that never
    // reached the disk.
    if (::fsync(descriptor) != 0) {
        return fail("Cannot flush");
    }
    if (::close(descriptor) != 0) {
        // The descriptor must not be closed again after a failed close, so this path does not go
        // through `fail`.
        const int error = errno;
        ::unlink(temporary.c_str());
        return describe("Cannot write", temporary, error);
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return describe("Cannot replace", file, error);
    }
    // The new contents are already in place, so a failed folder sync is not reported.
    syncFolder(folder);
    return std::nullopt;
}

void AtomicFile::removeStaleTemporaries(const std::filesystem::path& file,
                                        std::chrono::seconds minimumAge)
{
    std::error_code error;
    const std::string prefix = temporaryPrefix(file);
    const auto threshold = std::filesystem::file_time_type::clock::now() - minimumAge;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        // The age limit spares a temporary file that another writer may still be filling.
        if (name.starts_with(prefix) && entry.is_regular_file(error) &&
            entry.last_write_time(error) < threshold) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

} // namespace nimbrel
