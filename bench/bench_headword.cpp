// The search for a page word's headword (the dictionary store with WordNet's lemmas and exceptions)
// against a bare SQLite indexed select of the same word, on words as a page has them: entries,
// capitals and forms; and the same with the pop-up filled, as a double click on a page asks for.
#include "benchutil.h"
#include "dictionary/dictionary.h"
#include "dictionary/entrysummary.h"
#include "dictionary/headword.h"
#include "dictionary/wordforms/hunspellspeller.h"
#include "dictionary/wordlookup.h"
#include "shell/wordpopup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

using namespace kzw;

namespace {

// A bare program's look-up: one prepared indexed select, its row read.
class BareSelect {
public:
    explicit BareSelect(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(m_db, "select word, details, webdetails, kind, color from word where word = ?",
                               -1, &m_select, nullptr) != SQLITE_OK)
            throw std::runtime_error("open " + path.toStdString());
    }
    ~BareSelect() {
        sqlite3_finalize(m_select);
        sqlite3_close(m_db);
    }
    bool find(const QByteArray& word) {
        sqlite3_bind_text(m_select, 1, word.constData(), int(word.size()), SQLITE_STATIC);
        bool found = false;
        if (sqlite3_step(m_select) == SQLITE_ROW) {
            for (int column = 0; column < 5; ++column)
                sqlite3_column_text(m_select, column);
            found = true;
        }
        sqlite3_reset(m_select);
        return found;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
};

// Words as a page has them: entries of the dictionary (some with a capital the entry lacks), and
// inflected forms it holds no entry for, which WordNet's morphology takes to their base.
const char* const Entries[] = {"the", "Government", "children", "studies", "running", "better", "NASA"};
const char* const Forms[] = {"went", "bigger", "mice", "leaves", "cached", "wolves", "happiest"};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (app.arguments().size() < 2) {
        std::fprintf(stderr, "usage: kzw_bench_headword <data folder with dict.cfg>\n");
        return 2;
    }
    const QString path = Dictionary::pathIn(app.arguments().at(1));
    const Dictionary dictionary(path);
    const WordLookup search(dictionary, std::make_unique<HunspellSpeller>());
    BareSelect bare(path);
    bench::warmFile(path);
    WordPopup popup(nullptr);
    const auto fillPopup = [&](const Headword& found) {
        PopupContent content;
        content.entry = summarize(found.entry, 3);
        content.memory = QStringLiteral("未标记 · 尚未复习");
        content.canSpeak = true;
        popup.showEntry(content);
        popup.adjustSize();
    };

    // The first look-up opens the store and prepares its statements: from the request to the pop-up
    // on screen, measured on its own.
    QElapsedTimer clock;
    clock.start();
    fillPopup(search.find(QStringLiteral("went")));
    popup.popUpAt(QRect(100, 100, 40, 16));
    QApplication::processEvents();
    const double first = double(clock.nsecsElapsed()) / 1e6;
    popup.hide();
    std::printf("looking up page words (median per word; goal: at most 2x)\n");
    std::printf("  %-34s %13s %13s %9s\n", "operation", "ours", "bare SQLite", "ratio");
    const auto measure = [&](const char* name, const auto& words, bool filled) {
        std::vector<QByteArray> headwords;
        for (const char* word : words) {
            const Headword found = search.find(QString::fromLatin1(word));
            if (found.result != Headword::Result::Found)
                throw std::runtime_error(std::string("not found: ") + word);
            headwords.push_back(found.word.toUtf8());
        }
        int misses = 0;
        const auto medians = bench::alternatingMedians(
            31,
            [&] {
                for (const char* word : words) {
                    const Headword found = search.find(QString::fromLatin1(word));
                    if (filled)
                        fillPopup(found);
                }
            },
            [&] {
                for (const QByteArray& word : headwords)
                    misses += bare.find(word) ? 0 : 1;
            });
        if (misses > 0)
            throw std::runtime_error("the bare select missed a headword");
        const double count = double(std::size(words));
        bench::row(name, medians.ours / count, medians.bare / count);
    };
    measure("an entry", Entries, false);
    measure("a form (its reading)", Forms, false);
    measure("an entry, pop-up filled", Entries, true);
    measure("a form, pop-up filled", Forms, true);
    std::printf("  the first look-up to the pop-up on screen, the store opened: %.2f ms (goal: 100 ms)\n",
                first);
    return 0;
}
