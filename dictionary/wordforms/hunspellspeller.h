#pragma once

#include "dictionary/wordforms.h"

namespace kzw {

// Hunspell with the en_US dictionary (/usr/share/hunspell), opened at the first call.
class HunspellSpeller final : public Speller {
public:
    explicit HunspellSpeller(QString dictionaryFolder = QStringLiteral("/usr/share/hunspell"));
    ~HunspellSpeller() override;
    HunspellSpeller(const HunspellSpeller&) = delete;
    HunspellSpeller& operator=(const HunspellSpeller&) = delete;

    QStringList suggestions(const QString& word, int most) override;

private:
    QString m_folder;
    struct Handle;
    Handle* m_handle = nullptr;
    bool m_failed = false;
};

} // namespace kzw
