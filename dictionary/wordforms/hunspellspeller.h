#pragma once

#include "dictionary/wordforms.h"

#include <memory>
#include <mutex>

struct Hunhandle;

namespace kzw {

// Hunspell with the en_US dictionary (/usr/share/hunspell), opened by prepare() or the first call.
class HunspellSpeller final : public Speller {
public:
    explicit HunspellSpeller(QString dictionaryFolder = QStringLiteral("/usr/share/hunspell"));
    ~HunspellSpeller() override;
    HunspellSpeller(const HunspellSpeller&) = delete;
    HunspellSpeller& operator=(const HunspellSpeller&) = delete;

    void prepare() override;
    QStringList suggestions(const QString& word, int most) override;

private:
    struct Close {
        void operator()(Hunhandle* handle) const;
    };
    QString m_folder;
    std::once_flag m_opening;
    std::unique_ptr<Hunhandle, Close> m_handle; // null when the dictionary is missing
};

} // namespace kzw
