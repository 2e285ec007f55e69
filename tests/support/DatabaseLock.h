// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <memory>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace nimbrel::testing {

// Holds a SQLite file (Qt SQL, which the test links) locked for writing for the object's life, as
// another process in the middle of a write would; `held()` says whether it got the lock.
class DatabaseLock {
public:
    explicit DatabaseLock(const std::filesystem::path& file)
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        holder.setDatabaseName(QString::fromStdString(file.string()));
        if (holder.open()) {
            m_lock = std::make_unique<QSqlQuery>(holder);
            m_held = m_lock->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        }
    }
    ~DatabaseLock()
    {
        if (m_lock) {
            m_lock->exec(QStringLiteral("ROLLBACK"));
            m_lock.reset();
        }
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    bool held() const { return m_held; }

private:
    inline static const QString name = QStringLiteral("another process");
    std::unique_ptr<QSqlQuery> m_lock;
    bool m_held = false;
};

} // namespace nimbrel::testing
