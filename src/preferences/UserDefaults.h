// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/KeyedCoding.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace nimbrel {

// A typed key-value store kept as one JSON object in a file. Values keep their JSON type, keys the
// program does not know survive rewrites, and every change is written atomically right away.
//
// A file that is not a JSON object, or is implausibly large, or not a file at all, is never
// overwritten: it is moved aside with a timestamp, and the store starts empty. A value nested
// implausibly deep is dropped with its key; the file is moved aside and its other keys are kept.
class UserDefaults {
public:
    static constexpr std::uintmax_t maximumFileSize = 1024 * 1024;

    explicit UserDefaults(std::filesystem::path file);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The one instance per process over $XDG_CONFIG_HOME/nimbrel/preferences.json.
    static std::shared_ptr<UserDefaults> standard();
    static std::filesystem::path standardFilePath();

    const std::filesystem::path& filePath() const { return m_file; }

    std::optional<Json> object(std::string_view key) const;
    // The value when it is text.
    std::optional<std::string> string(std::string_view key) const;
    // A boolean as it is; a number is true when non-zero; a text is true when, after leading
    // spaces, it begins with Y, y, T, t or a digit 1-9. Anything else, or nothing, is false.
    bool boolean(std::string_view key) const;

    // Reads the file again, to take in what another process wrote. A file that cannot be read
    // leaves the values as they were; an invalid one is set aside as at the start.
    void reload();

    // Why the latest write failed, until one succeeds; changes that failed to be written stay in
    // memory.
    std::optional<std::string> lastWriteError() const;

    // A value equal to the stored one changes nothing and is not written again.
    void set(std::string_view key, Json value);
    void remove(std::string_view key);

    // While a batch is open, this thread's changes are kept in memory and written together, in
    // one atomic write, when the last open batch of the thread ends.
    class Batch {
    public:
        explicit Batch(UserDefaults& defaults);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        UserDefaults& m_defaults;
    };
    [[nodiscard]] Batch batch() { return Batch(*this); }

private:
    void load();
    // `keepingOtherKeys`: the file's usable keys stay in use (and are written anew).
    void setAside(const std::string& reason, bool keepingOtherKeys = false);
    void changedLocked();
    void persistLocked();

    const std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    Json m_values = Json::object();
    std::unordered_map<std::thread::id, int> m_openBatches;
    bool m_hasUnwrittenChanges = false;
    // Keys set or removed here since the last successful write: what a save applies to the file
    // as it is then, whatever other processes wrote meanwhile.
    std::set<std::string> m_changedKeys;
    // Why the latest write failed: the values in memory are newer than the file until a write
    // succeeds again.
    std::optional<std::string> m_lastWriteError;
    // Set when an invalid file could not be moved aside: it must then not be overwritten either.
    bool m_writingBlocked = false;
};

} // namespace nimbrel
