// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>

namespace nimbrel {

// Icons as image files that panels find by name, in a folder of this process's own under the
// user's runtime folder ($XDG_RUNTIME_DIR), which the item names as its IconThemePath. Each icon
// lies there as <name>.png (the largest image) and in hicolor/<n>x<n>/apps/<name>.png for every
// size (an SVG in hicolor/scalable/apps), the two forms hosts look in. The folder goes with the
// object.
class IconFiles {
public:
    // `purpose` tells the folders of one process apart.
    explicit IconFiles(const QString& purpose);
    ~IconFiles();
    IconFiles(const IconFiles&) = delete;
    IconFiles& operator=(const IconFiles&) = delete;

    // The folder; empty when it could not be made.
    const QString& folder() const { return m_folder; }
    // Writes each of `images` (square, of different sizes) under `name`, each file replaced
    // whole. False when a file could not be written.
    bool write(const QString& name, const std::vector<QImage>& images);
    // Writes a scalable icon (SVG) under `name`, as <name>.svg and in hicolor/scalable/apps.
    bool writeScalable(const QString& name, const QByteArray& svg);
    void remove(const QString& name);
    // Writes `images` under `prefix` and a number not used before, since hosts keep what they
    // loaded under a name, then removes `previous`, which a host may have read until now. The new
    // name, or empty when it could not be written (`previous` then stays).
    QString replace(const QString& previous, const QString& prefix,
                    const std::vector<QImage>& images);
    // The file of `name` that is read by its path: <folder>/<name>.png.
    QString pathOf(const QString& name) const;

private:
    QString m_folder;
    quint64 m_written = 0;
};

} // namespace nimbrel
