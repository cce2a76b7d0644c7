/*
 * Gives spelling suggestions from the en_US files in one folder. The first prepare() or
 * suggestions() opens them, and the handle then serves later calls until the speller is destroyed.
 * Without both files there is no handle, and suggestions() returns an empty list.
 */
#include "dictionary/wordforms/hunspellspeller.h"

#include <QDir>
#include <QFile>

#include <hunspell/hunspell.h>

namespace kzw {

void HunspellSpeller::Close::operator()(Hunhandle* handle) const {
    Hunspell_destroy(handle);
}

HunspellSpeller::HunspellSpeller(QString dictionaryFolder)
    : m_folder(std::move(dictionaryFolder)) {}

HunspellSpeller::~HunspellSpeller() = default;

void HunspellSpeller::prepare() {
    // Threads that arrive during the opening wait for it. Missing files are not looked for again.
    std::call_once(m_opening, [this] {
        const QByteArray affix = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral("en_US.aff")));
        const QByteArray words = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral("en_US.dic")));
        if (QFile::exists(QString::fromLocal8Bit(affix)) && QFile::exists(QString::fromLocal8Bit(words)))
            m_handle.reset(Hunspell_create(affix.constData(), words.constData()));
    });
}

QStringList HunspellSpeller::suggestions(const QString& word, int most) {
    prepare();
    if (!m_handle || word.isEmpty())
        return {};
    char** list = nullptr;
    // The en_US dictionary is UTF-8 ("SET UTF-8").
    const int count = Hunspell_suggest(m_handle.get(), &list, word.toUtf8().constData());
    QStringList found;
    for (int i = 0; i < count && found.size() < most; ++i)
        found << QString::fromUtf8(list[i]);
    // Hunspell allocated the list, so it must free it, with the full count even when fewer were
    // taken.
    Hunspell_free_list(m_handle.get(), &list, count);
    return found;
}

} // namespace kzw
