// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The minimal sampler's work on Qt's event loop, as Nimbrel's programs run: a precise single-shot
// timer started again after each line. Beside the minimal sampler it shows what the event loop
// itself costs a program that wakes once a second.
#include "MinimalSampling.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    // As the status line runs it: Qt's plain Unix event loop rather than the GLib one.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication application(argc, argv);
    minimal::Counters counters;
    minimal::Totals previous;
    if (!counters.open(previous)) {
        return 1;
    }
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        minimal::Totals now;
        if (counters.read(now)) {
            if (!minimal::printLine(previous, now)) {
                QCoreApplication::exit(0);
                return;
            }
            previous = now;
        }
        timer.start(1000);
    });
    timer.start(1000);
    return application.exec();
}
