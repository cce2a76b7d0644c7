#include "dictionary/wordforms/hunspellspeller.h"

#include <QDir>
#include <QFile>

#include <hunspell/hunspell.h>

namespace kzw {

struct HunspellSpeller::Handle {
    Hunhandle* hunspell = nullptr;
};

HunspellSpeller::HunspellSpeller(QString dictionaryFolder)
    : m_folder(std::move(dictionaryFolder)) {}

HunspellSpeller::~HunspellSpeller() {
    if (m_handle)
        Hunspell_destroy(m_handle->hunspell);
    delete m_handle;
}

QStringList HunspellSpeller::suggestions(const QString& word, int most) {
    if (!m_handle && !m_failed) {
        const QByteArray affix = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral("en_US.aff")));
        const QByteArray words = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral("en_US.dic")));
        m_failed =
            !QFile::exists(QString::fromLocal8Bit(affix)) || !QFile::exists(QString::fromLocal8Bit(words));
        if (!m_failed)
            m_handle = new Handle{Hunspell_create(affix.constData(), words.constData())};
    }
    if (!m_handle || word.isEmpty())
        return {};
    char** list = nullptr;
    // The en_US dictionary is UTF-8 ("SET UTF-8").
    const int count = Hunspell_suggest(m_handle->hunspell, &list, word.toUtf8().constData());
    QStringList found;
    for (int i = 0; i < count && found.size() < most; ++i)
        found << QString::fromUtf8(list[i]);
    Hunspell_free_list(m_handle->hunspell, &list, count);
    return found;
}

} // namespace kzw
