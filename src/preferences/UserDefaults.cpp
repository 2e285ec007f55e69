// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserDefaults.h"

#include "base/AppLogger.h"
#include "base/AtomicFile.h"
#include "base/SetAside.h"
#include "base/XdgBaseDirectories.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbrel {

namespace {

constexpr mode_t filePermissions = 0600;
// Why nothing is written while an unusable file that could not be moved aside is in the way.
constexpr const char* blockedWrite = "the file in its place could not be moved aside";
constexpr mode_t folderPermissions = 0700;
// Long enough that no live writer still owns a temporary file this old.
constexpr std::chrono::hours staleTemporaryAge{1};

// One line on the settings channel, which Qt writes to standard error.
void warn(const std::string& message)
{
    qCWarning(AppLogger::settings()).noquote() << QString::fromStdString(message);
}

enum class ReadOutcome { missing, read, notAFile, tooLarge, failed };

ReadOutcome readFile(const std::filesystem::path& file, std::string& contents, int& error)
{
    // Not blocked by a FIFO at the path, which is set aside like any other non-file.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        error = errno;
        return error == ENOENT ? ReadOutcome::missing : ReadOutcome::failed;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        error = errno;
        ::close(descriptor);
        return ReadOutcome::failed;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return ReadOutcome::notAFile;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > UserDefaults::maximumFileSize) {
        ::close(descriptor);
        return ReadOutcome::tooLarge;
    }
    std::array<char, 16384> buffer{};
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            error = errno;
            ::close(descriptor);
            return ReadOutcome::failed;
        }
        if (count == 0) {
            break;
        }
        contents.append(buffer.data(), static_cast<std::size_t>(count));
        // The file may have grown since fstat.
        if (contents.size() > UserDefaults::maximumFileSize) {
            ::close(descriptor);
            return ReadOutcome::tooLarge;
        }
    }
    ::close(descriptor);
    return ReadOutcome::read;
}

// The preferences are flat; values of keys that other versions wrote may nest a little. Deeper
// values are skipped as they are read, never built, since copying them recursively would
// overflow the stack; the top-level keys that held them are dropped whole, so that no value is
// kept cut short.
constexpr int maximumNesting = 32;

Json parseWithinNesting(const std::string& contents, std::set<std::string>& overDeepKeys)
{
    std::string topLevelKey;
    return Json::parse(contents, [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::key && depth == 1) {
            topLevelKey = parsed.get<std::string>();
        }
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= maximumNesting) {
            overDeepKeys.insert(topLevelKey);
            return false;
        }
        return true;
    });
}

bool isTrueText(std::string_view text)
{
    const auto start = text.find_first_not_of(" \t\n\r\f\v");
    if (start == std::string_view::npos) {
        return false;
    }
    const char first = text[start];
    return first == 'Y' || first == 'y' || first == 'T' || first == 't' ||
           (first >= '1' && first <= '9');
}

} // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : m_file(std::move(file))
{
    AtomicFile::removeStaleTemporaries(m_file, staleTemporaryAge);
    load();
}

void UserDefaults::reload()
{
    std::lock_guard lock(m_mutex);
    // Our own changes that are not on disk yet would be lost; they are newer than the file.
    if (m_hasUnwrittenChanges || m_lastWriteError || !m_openBatches.empty()) {
        return;
    }
    load();
}

std::filesystem::path UserDefaults::standardFilePath()
{
    return XdgBaseDirectories::configHome() / "nimbrel" / "preferences.json";
}

std::shared_ptr<UserDefaults> UserDefaults::standard()
{
    static const auto instance = std::make_shared<UserDefaults>(standardFilePath());
    return instance;
}

namespace {

// What the file holds: its object, nothing (missing), a file that could not be read (`error`),
// or one that is not a usable object (`problem` says why).
struct StoredFile {
    enum class State { object, missing, unreadable, invalid };
    State state = State::missing;
    Json values = Json::object();
    int error = 0;
    std::string problem;
    // An invalid file whose other keys are usable: `values` holds them.
    bool salvaged = false;
};

StoredFile readStoredFile(const std::filesystem::path& file)
{
    StoredFile stored;
    std::string contents;
    switch (readFile(file, contents, stored.error)) {
    case ReadOutcome::missing:
        return stored;
    case ReadOutcome::failed:
        stored.state = StoredFile::State::unreadable;
        return stored;
    case ReadOutcome::notAFile:
        stored.state = StoredFile::State::invalid;
        stored.problem = "is not a regular file";
        return stored;
    case ReadOutcome::tooLarge:
        stored.state = StoredFile::State::invalid;
        stored.problem = "is larger than 1 MiB";
        return stored;
    case ReadOutcome::read:
        break;
    }
    stored.state = StoredFile::State::invalid;
    std::set<std::string> overDeepKeys;
    try {
        stored.values = parseWithinNesting(contents, overDeepKeys);
    } catch (const Json::parse_error& parseError) {
        stored.values = Json::object();
        stored.problem =
            "is not valid JSON (error at byte " + std::to_string(parseError.byte) + ")";
        return stored;
    } catch (const Json::exception& readError) {
        // Valid JSON that the parser still cannot hold, such as a number beyond a double's range.
        stored.values = Json::object();
        stored.problem = std::string("cannot be read (") + readError.what() + ")";
        return stored;
    }
    if (!stored.values.is_object()) {
        stored.problem =
            "holds a JSON " + std::string(stored.values.type_name()) + " instead of an object";
        stored.values = Json::object();
        return stored;
    }
    if (!overDeepKeys.empty()) {
        std::string keys;
        for (const auto& key : overDeepKeys) {
            stored.values.erase(key);
            keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
        }
        const std::string levels = " more than " + std::to_string(maximumNesting) + " levels deep";
        stored.salvaged = !stored.values.empty();
        stored.problem =
            stored.salvaged ? "nests the value of " + keys + levels : "nests values" + levels;
        return stored;
    }
    stored.state = StoredFile::State::object;
    return stored;
}

// An exclusive advisory lock on the preferences' folder, held while a save reads the file and
// replaces it, so that two processes never interleave those steps. The folder, unlike the file,
// stays the same through every replacement, and no lock file is left behind. Before the folder
// exists the save goes ahead unlocked: there is nothing yet that it could overwrite.
class SaveLock {
public:
    explicit SaveLock(const std::filesystem::path& file)
        : m_descriptor(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_descriptor >= 0) {
            while (::flock(m_descriptor, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~SaveLock()
    {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

private:
    int m_descriptor = -1;
};

} // namespace

void UserDefaults::load()
{
    StoredFile stored = readStoredFile(m_file);
    switch (stored.state) {
    case StoredFile::State::missing:
        m_values = Json::object();
        return;
    case StoredFile::State::unreadable:
        warn("Cannot read the preferences file " + m_file.string() + " (" +
             std::strerror(stored.error) + "); continuing with the default preferences.");
        return;
    case StoredFile::State::invalid:
        setAside(stored.problem, stored.salvaged);
        if (stored.salvaged) {
            // Written again at once, so that they outlast this run though nothing changes.
            m_values = std::move(stored.values);
            persistLocked();
        }
        return;
    case StoredFile::State::object:
        m_values = std::move(stored.values);
        return;
    }
}

void UserDefaults::setAside(const std::string& reason, bool keepingOtherKeys)
{
    int error = 0;
    const auto aside = setAsideAsInvalid(m_file, error);
    if (!aside) {
        m_writingBlocked = true;
        warn("The preferences file " + m_file.string() + " " + reason +
             " and could not be moved aside (" + std::strerror(error) +
             "); leaving it untouched and using " +
             (keepingOtherKeys ? "its other keys" : "the default preferences") +
             " without saving them.");
        return;
    }
    warn("The preferences file " + m_file.string() + " " + reason + "; moved it aside to " +
         aside->string() +
         (keepingOtherKeys ? " and keeping its other keys."
                           : " and continuing with the default preferences."));
}

std::optional<std::string> UserDefaults::lastWriteError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastWriteError;
}

std::optional<Json> UserDefaults::object(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const
{
    auto value = object(key);
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

bool UserDefaults::boolean(std::string_view key) const
{
    const auto value = object(key);
    if (!value) {
        return false;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    if (value->is_number()) {
        return value->get<double>() != 0.0;
    }
    if (value->is_string()) {
        return isTrueText(value->get_ref<const std::string&>());
    }
    return false;
}

void UserDefaults::set(std::string_view key, Json value)
{
    std::lock_guard lock(m_mutex);
    Json& stored = m_values[std::string(key)];
    // Saving what is already there writes nothing, unless the file still lacks an earlier change.
    if (stored == value && !stored.is_null() && !m_lastWriteError) {
        return;
    }
    stored = std::move(value);
    m_changedKeys.insert(std::string(key));
    changedLocked();
}

void UserDefaults::remove(std::string_view key)
{
    std::lock_guard lock(m_mutex);
    if (m_values.erase(std::string(key)) > 0) {
        m_changedKeys.insert(std::string(key));
        changedLocked();
    }
}

void UserDefaults::changedLocked()
{
    if (m_openBatches.contains(std::this_thread::get_id())) {
        m_hasUnwrittenChanges = true;
        return;
    }
    persistLocked();
}

void UserDefaults::persistLocked()
{
    m_hasUnwrittenChanges = false;
    if (m_writingBlocked) {
        m_lastWriteError = blockedWrite;
        return;
    }
    // Another process may have saved since this one last read the file: only the keys changed
    // here are applied to what the file holds now, so neither process loses the other's changes.
    const SaveLock lock(m_file);
    StoredFile stored = readStoredFile(m_file);
    const bool merging = stored.state == StoredFile::State::object;
    Json merged = merging ? std::move(stored.values) : m_values;
    if (merging) {
        for (const auto& key : m_changedKeys) {
            if (const auto found = m_values.find(key); found != m_values.end()) {
                merged[key] = *found;
            } else {
                merged.erase(key);
            }
        }
    } else if (stored.state == StoredFile::State::invalid) {
        // Never overwritten: set aside, then replaced by what this process holds.
        setAside(stored.problem);
        if (m_writingBlocked) {
            m_lastWriteError = blockedWrite;
            return;
        }
    }
    const std::string contents = merged.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    const auto error = AtomicFile::write(m_file, contents, filePermissions, folderPermissions);
    m_lastWriteError = error;
    if (error) {
        warn("Cannot save the preferences: " + *error + "; the change lasts until Nimbrel quits.");
        return;
    }
    m_values = std::move(merged);
    m_changedKeys.clear();
}

UserDefaults::Batch::Batch(UserDefaults& defaults) : m_defaults(defaults)
{
    std::lock_guard lock(m_defaults.m_mutex);
    ++m_defaults.m_openBatches[std::this_thread::get_id()];
}

UserDefaults::Batch::~Batch()
{
    std::lock_guard lock(m_defaults.m_mutex);
    const auto found = m_defaults.m_openBatches.find(std::this_thread::get_id());
    if (--found->second > 0) {
        return;
    }
    m_defaults.m_openBatches.erase(found);
    if (m_defaults.m_hasUnwrittenChanges) {
        m_defaults.persistLocked();
    }
}

} // namespace nimbrel
