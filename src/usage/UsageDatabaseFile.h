// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <QString>

class QSqlError;

// The usage database's file: made private, opened through Qt SQL's SQLite driver, checked to be
// a usage database of Nimbrel's of a version this one knows, and given the tables it lacks. The
// file is never opened outside SQLite, whose locks a second descriptor's close would drop.
namespace nimbrel::usagefile {

constexpr const char* driver = "QSQLITE";

// SQLite's own sentence ("database or disk is full"), without the driver's beside it.
std::string describe(const QSqlError& error);

// Makes the folder, private to the user; `readOnly` tells of a file that is there but cannot be
// written, or in a folder that cannot be (where SQLite cannot put its journal). False, with
// `error`, when neither can be.
bool prepareFile(const std::filesystem::path& file, std::string& error, bool& readOnly);

// Held, the folder's exclusive lock (flock), for as long as a file there is set aside and a new
// one made.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_descriptor = -1;
};

// Moves the file aside, as base/SetAside does, with its write-ahead log and its index, which
// belong to it (`<aside>-wal`, `<aside>-shm`).
std::optional<std::filesystem::path> setAsideWithJournal(const std::filesystem::path& file,
                                                         int& error);

enum class Opening {
    opened,
    // Not a usage database of Nimbrel's, or a damaged one: to be set aside.
    unusable,
    // Refused or failed for now (locked, a newer version's): left as it is.
    failed,
    // It cannot be written here (a read-only file or folder, a full disk, an I/O error), and
    // may still be read as it stands.
    unwritable,
};

// Opens `file` on the named connection, `error` saying why when it is not opened.
Opening openConnection(const QString& connection, const std::filesystem::path& file,
                       std::chrono::milliseconds lockWait, bool readOnly, std::string& error);
void closeConnection(const QString& connection);
QString uniqueConnectionName();

} // namespace nimbrel::usagefile
