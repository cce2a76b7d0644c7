// The search for a page word's headword (the dictionary store, WordNet's morphology) against a bare
// SQLite indexed select of the same word, on words as a page has them: entries, capitals and forms.
#include "benchutil.h"
#include "dictionary/dictionary.h"
#include "dictionary/headword.h"
#include "dictionary/wordforms/hunspellspeller.h"
#include "dictionary/wordlookup.h"

#include <QCoreApplication>
#include <QDir>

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
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 2) {
        std::fprintf(stderr, "usage: kzw_bench_headword <data folder with dict.cfg>\n");
        return 2;
    }
    const QString path = Dictionary::pathIn(app.arguments().at(1));
    const Dictionary dictionary(path);
    const WordLookup search(dictionary, std::make_unique<HunspellSpeller>());
    BareSelect bare(path);
    bench::warmFile(path);

    // The first look-up opens the store and prepares its statements; it is measured on its own.
    const double first = bench::timedMs([&] { search.find(QStringLiteral("went")); });
    std::printf("looking up page words (median per word; goal: at most 2x)\n");
    std::printf("  %-34s %13s %13s %9s\n", "operation", "ours", "bare SQLite", "ratio");
    const auto measure = [&](const char* name, const auto& words) {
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
                for (const char* word : words)
                    search.find(QString::fromLatin1(word));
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
    measure("an entry", Entries);
    measure("a form (WordNet's rules and exceptions)", Forms);
    std::printf("  the first look-up, the store opened: %.2f ms\n", first);
    return 0;
}
