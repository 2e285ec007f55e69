// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "IconFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QSaveFile>
#include <QStandardPaths>

namespace nimbrel {

namespace {

// Keeps one folder of icon files for the life of an object: the constructor makes it and the
// destructor deletes it with all it holds. An empty m_folder marks a folder that could not be
// made, and then both writers return false and removal does nothing. replace() ties the parts
// together, calling write() for a newly numbered name and remove() for the old one.
QString sizeFolder(int size)
{
    return QStringLiteral("hicolor/%1x%1/apps").arg(size);
}

} // namespace

IconFiles::IconFiles(const QString& purpose)
{
    // The runtime folder is the user's alone and emptied at logout; Qt checks its owner and
    // mode, and makes a private one under the temporary folder when the session names none.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        return;
    }
    // Of this process, so that a second Nimbrel (another display of the same user) keeps its own.
    const QString folder =
        runtime +
        QStringLiteral("/nimbrel-%1-%2").arg(purpose).arg(QCoreApplication::applicationPid());
    // mkpath also succeeds on a folder that already exists, so the mode is set either way;
    // m_folder is filled only once both steps have worked.
    if (QDir().mkpath(folder) &&
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_folder = folder;
    }
}

IconFiles::~IconFiles()
{
    // QDir takes an empty path as the working directory, which would be deleted here without this
    // check.
    if (!m_folder.isEmpty()) {
        QDir(m_folder).removeRecursively();
    }
}

bool IconFiles::write(const QString& name, const std::vector<QImage>& images)
{
    if (m_folder.isEmpty() || images.empty()) {
        return false;
    }
    const QDir folder(m_folder);
    const auto save = [&](const QString& path, const QImage& image) {
        // QSaveFile writes to a temporary file and renames it in commit(), so a failed encode
        // leaves the earlier file as it was.
        QSaveFile file(folder.filePath(path));
        return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
    };
    const QImage* largest = &images.front();
    for (const QImage& image : images) {
        const QString sized = sizeFolder(image.width());
        if (!folder.mkpath(sized) ||
            !save(sized + QLatin1Char('/') + name + QStringLiteral(".png"), image)) {
            return false;
        }
        // Widths 16, 32, 24 leave the 32 pixel image here; of equal widths the first stays.
        if (image.width() > largest->width()) {
            largest = &image;
        }
    }
    return save(name + QStringLiteral(".png"), *largest);
}

bool IconFiles::writeScalable(const QString& name, const QByteArray& svg)
{
    if (m_folder.isEmpty() || svg.isEmpty()) {
        return false;
    }
    const QDir folder(m_folder);
    const QString scalable = QStringLiteral("hicolor/scalable/apps");
    const QString file = name + QStringLiteral(".svg");
    const auto save = [&](const QString& path) {
        QSaveFile out(folder.filePath(path));
        // write() returns the bytes taken, or -1, so a short write also stops the commit.
        return out.open(QIODevice::WriteOnly) && out.write(svg) == svg.size() && out.commit();
    };
    return folder.mkpath(scalable) && save(scalable + QLatin1Char('/') + file) && save(file);
}

QString IconFiles::replace(const QString& previous, const QString& prefix,
                           const std::vector<QImage>& images)
{
    // Counted up before writing, so a failed attempt uses up its number too: the prefix "a" gives
    // "a1", then "a2".
    const QString name = prefix + QString::number(++m_written);
    if (!write(name, images)) {
        return {};
    }
    if (!previous.isEmpty()) {
        remove(previous);
    }
    return name;
}

QString IconFiles::pathOf(const QString& name) const
{
    return QDir(m_folder).filePath(name + QStringLiteral(".png"));
}

void IconFiles::remove(const QString& name)
{
    if (m_folder.isEmpty()) {
        return;
    }
    const QString file = name + QStringLiteral(".png");
    QDir folder(m_folder);
    folder.remove(file);
    // Lists just the folders directly under hicolor, whatever sizes were written; a size without
    // this file is passed over.
    QDirIterator sizes(folder.filePath(QStringLiteral("hicolor")),
                       QDir::Dirs | QDir::NoDotAndDotDot);
    while (sizes.hasNext()) {
        QDir(sizes.next() + QStringLiteral("/apps")).remove(file);
    }
}

} // namespace nimbrel
