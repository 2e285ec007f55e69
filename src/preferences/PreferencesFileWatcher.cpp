// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreferencesFileWatcher.h"

#include <QString>

namespace nimbrel {

namespace {

QString qtPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

PreferencesFileWatcher::PreferencesFileWatcher(std::shared_ptr<PreferencesStore> store,
                                               ChangeHandler onChange, QObject* parent,
                                               std::chrono::milliseconds settleTime)
    : QObject(parent), m_store(std::move(store)), m_onChange(std::move(onChange))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleTime);
    connect(&m_settle, &QTimer::timeout, this, &PreferencesFileWatcher::readAgain);
    const auto changed = [this] {
        watch();
        m_settle.start();
    };
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    watch();
}

void PreferencesFileWatcher::watch()
{
    // Until the first save the folder may not exist; its parent then tells when it appears. The
    // file itself is watched as well, for edits made in place.
    const auto& file = m_store->userDefaults()->filePath();
    const auto folder = file.parent_path();
    std::error_code error;
    QStringList wanted{
        qtPath(std::filesystem::is_directory(folder, error) ? folder : folder.parent_path())};
    if (std::filesystem::exists(file, error)) {
        wanted.push_back(qtPath(file));
    }
    const QStringList current = m_watcher.directories() + m_watcher.files();
    // The order matters in this comparison: the folder comes first, then the file, on both sides.
    if (current == wanted) {
        return;
    }
    if (!current.isEmpty()) {
        m_watcher.removePaths(current);
    }
    m_watcher.addPaths(wanted);
}

void PreferencesFileWatcher::readAgain()
{
    // What this process last wrote or read, against what the file holds now, whoever wrote it.
    const AppPreferences before = m_store->loadPreferencesNow();
    m_store->userDefaults()->reload();
    const AppPreferences now = m_store->loadPreferencesNow();
    if (now != before) {
        m_onChange(now);
    }
    Q_EMIT reread();
}

} // namespace nimbrel
