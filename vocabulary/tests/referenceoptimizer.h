#pragma once

// The reference optimiser of the memory model (fsrs-rs through its pinned Node.js binding), run
// on items the way the optimiser's test and benchmark hand them over.

#include "vocabulary/schedule/optimizer.h"
#include "vocabulary/tests/npmreference.h"

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace kzw::test {

inline void writeItems(const QString& path, const std::vector<fsrs::TrainingItem>& items) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the items");
    for (const fsrs::TrainingItem& item : items) {
        QByteArray line;
        for (const fsrs::Review& r : item.reviews)
            line += QByteArray::number(r.rating) + ',' + QByteArray::number(r.deltaDays) + ' ';
        line.back() = '\n';
        file.write(line);
    }
}

// The reference binding: its package with its native part beside its loader.
inline QString bindingPackage() {
    const QString package = referencePackage(QStringLiteral("fsrs-binding.lock"));
    const QString native = referencePackage(QStringLiteral("fsrs-binding-linux-x64-gnu.lock"));
    const QString name = QStringLiteral("fsrs-binding.linux-x64-gnu.node");
    const QString target = QDir(package).filePath(QStringLiteral("dist/") + name);
    if (!QFileInfo::exists(target) && !QFile::copy(QDir(native).filePath(name), target))
        throw std::runtime_error("cannot put the binding's native part beside its loader");
    return package;
}

struct ReferenceFit {
    fsrs::Weights w{};
    double millis = 0;
    std::vector<double> recall; // its predictions for the first held-out items, with its parameters
};

// Fits on `fit`; the predictions are those for the first items of `heldOut`. Throws when the
// reference cannot be had or run.
inline ReferenceFit fitByReference(const std::vector<fsrs::TrainingItem>& fit,
                                   const std::vector<fsrs::TrainingItem>& heldOut) {
    QTemporaryDir folder;
    const QString fitFile = folder.filePath(QStringLiteral("fit")), heldOutFile = folder.filePath(QStringLiteral("held-out"));
    writeItems(fitFile, fit);
    writeItems(heldOutFile, heldOut);
    const QString output = runReference(
        QStringLiteral("node"),
        {QStringLiteral(KZW_SOURCE_DIR "/vocabulary/tests/fsrs_optimizer_reference.cjs"), bindingPackage(), fitFile, heldOutFile});
    ReferenceFit reference;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u' ');
        if (f[0] == QLatin1String("parameters") && f.size() == 22) {
            for (int i = 0; i < 21; ++i)
                reference.w[size_t(i)] = f[i + 1].toDouble();
        } else if (f[0] == QLatin1String("millis")) {
            reference.millis = f[1].toDouble();
        } else if (f[0] == QLatin1String("recall") && f.size() == 3) {
            reference.recall.push_back(f[2].toDouble());
        }
    }
    return reference;
}

} // namespace kzw::test
