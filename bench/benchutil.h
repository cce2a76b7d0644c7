#pragma once

#include "shell/mainwindow.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/residentmemory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWebEnginePage>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kzw::bench {

// A benchmarked main window over a data folder with the build's key, a fixed connection state and
// no dialling. A message during a benchmark means it measured the wrong thing: stop.
inline std::unique_ptr<test::MainWindowFixture> windowFixture(const QString& folder, bool online) {
    auto fixture = std::make_unique<test::MainWindowFixture>(folder, QStringLiteral(KZW_SETTINGS_PASSWORD));
    fixture->connection->connectedState = online ? 1 : 0;
    return fixture;
}

inline Tfrmmain& startWindow(test::MainWindowFixture& fixture) {
    Tfrmmain& window = fixture.start();
    if (!fixture.messages->shown.isEmpty())
        throw std::runtime_error(fixture.messages->shown.first().text.toStdString());
    return window;
}

// How many times to repeat a measure: `wanted`, or fewer when $KZW_BENCH_RUNS caps it (the test
// command's smoke run sets 1, so every benchmark runs to its end in a few seconds).
inline int runs(int wanted) {
    static const int cap = qEnvironmentVariableIntValue("KZW_BENCH_RUNS");
    return cap > 0 ? std::min(wanted, cap) : wanted;
}

// Wall time of one call of `work` in milliseconds; `prepare`, when given, runs before it, untimed.
inline double timedMs(const std::function<void()>& work, const std::function<void()>& prepare = {}) {
    if (prepare)
        prepare();
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

inline double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Median wall time of `count` calls of `work` (capped by runs()), in milliseconds. `prepare`, when
// given, runs before each call, untimed.
inline double medianMs(int count, const std::function<void()>& work, const std::function<void()>& prepare = {}) {
    std::vector<double> times;
    for (int i = 0; i < runs(count); ++i)
        times.push_back(timedMs(work, prepare));
    return median(std::move(times));
}

// Medians of our work and the baseline's, measured in turns (ours, then the baseline, `count` times
// each, capped by runs()), so that a machine that slows down or speeds up during the run weighs on
// both alike. Each `prepare`, when given, runs untimed before its own work.
struct Medians {
    double ours = 0;
    double bare = 0;
};
inline Medians alternatingMedians(int count, const std::function<void()>& ours, const std::function<void()>& bare,
                                  const std::function<void()>& prepareOurs = {},
                                  const std::function<void()>& prepareBare = {}) {
    std::vector<double> oursTimes, bareTimes;
    for (int i = 0; i < runs(count); ++i) {
        oursTimes.push_back(timedMs(ours, prepareOurs));
        bareTimes.push_back(timedMs(bare, prepareBare));
    }
    return {median(std::move(oursTimes)), median(std::move(bareTimes))};
}

// Reads a file through once, so that the measure after it finds it in the page cache whatever the
// machine reclaimed meanwhile (virtual machines may drop cold cache pages at any time), for ours and
// the bare work alike.
inline void warmFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (file.read(buffer.data(), buffer.size()) > 0) {
    }
}

// Resident memory of this process in KiB.
using kzw::test::residentKiB;

// Runs `start` and waits for the page's next load-finished.
inline void loadAndWait(QWebEnginePage* page, const std::function<void()>& start) {
    QEventLoop loop;
    const auto connection = QObject::connect(page, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, [] { throw std::runtime_error("page did not load"); });
    start();
    loop.exec();
    QObject::disconnect(connection);
}

// Proportional set size of a process and all its descendants in KiB (the web engine runs its pages
// in processes of its own).
inline long treePssKiB(long pid = -1) {
    const QString self = pid < 0 ? QStringLiteral("self") : QString::number(pid);
    long total = 0;
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(self));
    if (rollup.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                total += line.mid(4).trimmed().split(' ').first().toLong();
        }
    }
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(self));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : children.readAll().split(' ')) {
            if (!child.trimmed().isEmpty())
                total += treePssKiB(child.trimmed().toLong());
        }
    }
    return total;
}

inline void row(const char* name, double ours, double bare) {
    std::printf("  %-34s %10.2f ms %10.2f ms %8.2fx\n", name, ours, bare, bare > 0 ? ours / bare : 0.0);
}

} // namespace kzw::bench
