// Finding the headword of a word on a page: the selection's text, the order of the search, and the
// real dictionary with WordNet and Hunspell.
#include "dictionary/dictionary.h"
#include "dictionary/entrysummary.h"
#include "dictionary/headword.h"
#include "dictionary/wordforms/hunspellspeller.h"
#include "dictionary/wordlookup.h"
#include "dictionary/wordnetforms.h"
#include "tools/datafiles.h"
#include "tools/ecdict.h"
#include "tools/entryrow.h"
#include "tools/wordnet.h"
#include "vocabulary/sqlite.h"
#include "wordnetreference.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;

namespace {

// Gives the bases a test has set. A word not set has an empty list, which sends the search on to
// the dataset's lemma.
class FakeMorphology final : public Morphology {
public:
    QHash<QString, QStringList> bases;
    QStringList baseForms(const QString& word) override { return bases.value(word); }
};

// Has six spellings to offer, one more than the search asks for, so the check for exactly five
// also proves that the limit is passed on: "aple" gives "aple1" to "aple5".
class FakeSpeller final : public Speller {
public:
    QStringList suggestions(const QString& word, int most) override {
        return QStringList{word + "1", word + "2", word + "3", word + "4", word + "5", word + "6"}.mid(0,
                                                                                                       most);
    }
};

// The gloss is built from the word, so a test can tell by it which entry came back.
tools::EcdictEntry entry(const QString& word, int rank = 0) {
    tools::EcdictEntry e;
    e.word = word;
    e.translation = word + QStringLiteral(" 的词义");
    e.frq = rank;
    return e;
}

// The look-ups baseHeadword makes, answered by the store as the search answers them.
BaseLookups lookupsIn(const Dictionary& dictionary) {
    // The callbacks hold a reference, so the dictionary must outlive the returned look-ups. The
    // headword is the entry's own spelling: asked for "Leaf", a store with only "leaf" answers
    // "leaf".
    return {[&dictionary](const QString& word) -> std::optional<QString> {
                const auto entry = dictionary.find(word);
                return entry ? std::optional(entry->word) : std::nullopt;
            },
            [&dictionary](const QString& word) { return dictionary.rankOf(word); },
            [&dictionary](const QString& form) { return dictionary.lemmaOf(form); }};
}

// KZW_BIN_DIR is a string literal set by the build. The tests that read this store skip themselves
// when the file is not there.
QString realDictionary() {
    return QStringLiteral(KZW_BIN_DIR) + QStringLiteral("/dict.cfg");
}

} // namespace

class TestHeadword : public QObject {
    Q_OBJECT
private slots:
    // An empty expected text means that the selection is refused.
    void lookupText_data() {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("text");
        QTest::newRow("blanks around") << " \tapple \n"
                                       << "apple";
        QTest::newRow("nothing") << ""
                                 << "";
        // The ideographic space U+3000 counts as a blank for simplified(), so nothing is left.
        QTest::newRow("blanks only") << " \u3000 "
                                     << "";
        // Refused by its length, before the characters are looked at.
        QTest::newRow("10,000 characters") << QString(10000, 'a') << "";
        // Exactly LongestLookup: the limit itself still passes, 65 would not.
        QTest::newRow("64 characters") << QString(64, 'a') << QString(64, 'a');
        // One foreign character refuses the whole selection; the English word in it is not picked
        // out.
        QTest::newRow("Chinese and English") << "苹果 apple"
                                             << "";
        QTest::newRow("an apostrophe") << "don't"
                                       << "don't";
        // The apostrophe is made straight before the characters are checked, which is why it
        // passes.
        QTest::newRow("a curly apostrophe") << "don\u2019t"
                                            << "don't";
        QTest::newRow("a hyphen") << "well-known"
                                  << "well-known";
        QTest::newRow("two words") << "ice   cream"
                                   << "ice cream";
        QTest::newRow("markup") << "<script>alert(1)</script>"
                                << "";
        // The apostrophes and blanks would pass; the digit is the first character that does not.
        QTest::newRow("quotes for SQL") << "x' or '1'='1"
                                        << "";
        // Held as two surrogates, neither of which lies in the ranges for Latin letters.
        QTest::newRow("outside the BMP") << QString::fromUcs4(U"\U0001D538pple") << "";
        QTest::newRow("digits") << "2026"
                                << "";
        // Each character is allowed, but without a letter among them it is no word.
        QTest::newRow("no letter") << "--'."
                                   << "";
        // "é" is U+00E9, within the accented range from U+00C0 to U+024F.
        QTest::newRow("accents") << "café"
                                 << "café";
    }
    void lookupText() {
        QFETCH(QString, selection);
        QFETCH(QString, text);
        // The namespace is needed: within the class the bare name means this slot, which hides the
        // function.
        QCOMPARE(kzw::lookupText(selection), text);
    }

    // The order of the search, on a small dictionary with a stand-in morphology: the dataset's
    // forms name "doe" for "does", WordNet names "do" and "doe", and "do" is the more frequent.
    void searchOrder_data() {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("word");
        const int found = int(Headword::Result::Found);
        QTest::newRow("the word itself") << "leaf" << found << "leaf";
        // No row is spelled "Leaf", so the lower case is what matches. The headword is the entry's
        // spelling, not the selection's.
        QTest::newRow("its lower case") << "Leaf" << found << "leaf";
        QTest::newRow("a capital kept where the word has one") << "Paris" << found << "Paris";
        QTest::newRow("WordNet over the dataset's wrong form") << "does" << found << "do";
        QTest::newRow("WordNet's more frequent reading") << "leaves" << found << "leave";
        QTest::newRow("the dataset alone") << "womens" << found << "woman";
        // The form data holds only "womens", so the capital one is found at the second try, in
        // lower case.
        QTest::newRow("the dataset, in lower case") << "Womens" << found << "woman";
        // The only base is "oxes", which has no entry. It must not end the search: the lemma "ox"
        // is still tried.
        QTest::newRow("a WordNet base the dictionary lacks") << "oxen" << found << "ox";
        // Neither an entry, a base nor a lemma, so the speller is asked.
        QTest::newRow("nothing") << "aple" << int(Headword::Result::NotFound) << "";
        // Refused before the dictionary is read, so word and suggestions stay empty.
        QTest::newRow("no word at all") << "苹果" << int(Headword::Result::Refused) << "";
    }
    void searchOrder() {
        QFETCH(QString, selection);
        QFETCH(int, result);
        QFETCH(QString, word);
        // Declared before the dictionary, so the store is closed before its folder is removed.
        QTemporaryDir dir;
        const QString path = dir.filePath("dict.cfg");
        tools::writeDictionary(path,
                               {entry("do", 50), entry("doe", 20000), entry("leaf", 2000),
                                entry("leave", 300), entry("woman", 400), entry("ox"), entry("Paris", 900)},
                               {{"does", "doe"}, {"womens", "woman"}, {"oxen", "ox"}}, {});
        const Dictionary dictionary(path);
        FakeMorphology morphology;
        // The lists stand in the order the search sees them, which counts only between equal
        // ranks.
        morphology.bases = {{"does", {"do", "doe"}}, {"leaves", {"leaf", "leave"}}, {"oxen", {"oxes"}}};
        FakeSpeller speller;
        const Headword headword = HeadwordSearch(dictionary, morphology, speller).find(selection);
        QCOMPARE(int(headword.result), result);
        QCOMPARE(headword.word, word);
        // The gloss shows that the whole entry is the right one and not just the headword, such as
        // "do 的词义" for "does".
        if (headword.result == Headword::Result::Found)
            QCOMPARE(headword.entry.details.toString(), word + " 的词义");
        // Suggestions belong to NotFound alone; a found or refused selection must bring none.
        QCOMPARE(headword.suggestions.size(), headword.result == Headword::Result::NotFound ? 5 : 0);
    }

    // The dictionary the builder makes, with WordNet 3.0 and Hunspell's en_US.
    void realData_data() {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("word");       // empty: not found
        QTest::addColumn<QString>("suggestion"); // one of the suggestions when not found
        QTest::newRow("an irregular verb") << "went"
                                           << "go"
                                           << "";
        QTest::newRow("another") << "swum"
                                 << "swim"
                                 << "";
        QTest::newRow("an irregular plural") << "mice"
                                             << "mouse"
                                             << "";
        QTest::newRow("another plural") << "geese"
                                        << "goose"
                                        << "";
        QTest::newRow("-ves") << "wolves"
                              << "wolf"
                              << "";
        QTest::newRow("a comparative") << "bigger"
                                       << "big"
                                       << "";
        QTest::newRow("a superlative") << "happiest"
                                       << "happy"
                                       << "";
        // The entry of the word itself wins over "good", of which it is also a form;
        // formsThatAreEntries checks that other entry.
        QTest::newRow("a word that is an entry itself") << "better"
                                                        << "better"
                                                        << "";
        // The form is looked for in lower case too, as a sentence may begin with it.
        QTest::newRow("a capital on a form") << "Went"
                                             << "go"
                                             << "";
        QTest::newRow("a capital on a word") << "Apple"
                                             << "apple"
                                             << "";
        // The exact spelling is asked first, so the capitals survive.
        QTest::newRow("capitals kept") << "NASA"
                                       << "NASA"
                                       << "";
        // In this and the next four rows the regular base is expected even where the dataset's
        // form data names another word.
        QTest::newRow("bad form data: cached") << "cached"
                                               << "cache"
                                               << "";
        QTest::newRow("bad form data: atoned") << "atoned"
                                               << "atone"
                                               << "";
        QTest::newRow("bad form data: buzzed") << "buzzed"
                                               << "buzz"
                                               << "";
        QTest::newRow("bad form data: calories") << "calories"
                                                 << "calorie"
                                                 << "";
        QTest::newRow("bad form data: aliases") << "aliases"
                                                << "alias"
                                                << "";
        QTest::newRow("a hyphenated word") << "well-known"
                                           << "well-known"
                                           << "";
        QTest::newRow("an apostrophe") << "don't"
                                       << "don't"
                                       << "";
        // Only this one spelling is required; what else Hunspell offers, and in what order, is
        // left open.
        QTest::newRow("a misspelling") << "recieve"
                                       << ""
                                       << "receive";
        // An empty suggestion here means that none is checked for, not that there are none.
        QTest::newRow("no word at all") << "qzxv"
                                        << ""
                                        << "";
    }
    void realData() {
        QFETCH(QString, selection);
        QFETCH(QString, word);
        QFETCH(QString, suggestion);
        if (!QFile::exists(realDictionary()))
            QSKIP("the dictionary store has not been made (scripts/setup.sh makes it)");
        const Dictionary dictionary(realDictionary());
        // The WordLookup owns the speller and is gone at the end of this statement, so the result
        // is read after both have been destroyed.
        const Headword headword = WordLookup(dictionary, std::make_unique<HunspellSpeller>()).find(selection);
        QCOMPARE(headword.word, word);
        // Each selection here can be a word, so Refused would fail the row either way.
        QCOMPARE(headword.result, word.isEmpty() ? Headword::Result::NotFound : Headword::Result::Found);
        if (!suggestion.isEmpty())
            QVERIFY2(headword.suggestions.contains(suggestion), qPrintable(headword.suggestions.join(", ")));
        QVERIFY(headword.suggestions.size() <= 5);
    }

    // A word that is an entry of its own and a form of another keeps its entry and brings the other,
    // with how the two relate; a form that is no entry names its relation to the entry found.
    void formsThatAreEntries_data() {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("word");     // the word's own entry, or the entry reached
        QTest::addColumn<QString>("base");     // the entry it is also a form of; empty: none
        QTest::addColumn<QString>("relation"); // of the base, or of the entry reached through a form
        QTest::newRow("a past tense") << "carried" << "carried" << "carry" << "carry 的过去式、过去分词";
        QTest::newRow("another") << "admitted" << "admitted" << "admit" << "admit 的过去式、过去分词";
        QTest::newRow("-ied") << "hurried" << "hurried" << "hurry" << "hurry 的过去式、过去分词";
        QTest::newRow("a comparative") << "slimmer" << "slimmer" << "slim" << "slim 的比较级";
        QTest::newRow("an irregular comparative") << "better" << "better" << "good" << "good 的比较级";
        // One form can stand in two relations, and both are named, joined by "、".
        QTest::newRow("a plural, and a verb's form") << "glasses" << "glasses" << "glass"
                                                    << "glass 的第三人称单数、复数";
        QTest::newRow("an irregular plural") << "women" << "women" << "woman" << "woman 的复数";
        // The entry is reached through the lower case, and the other entry must then come from the
        // lower case as well. The relation is the same as for "carried".
        QTest::newRow("a capital") << "Carried" << "carried" << "carry" << "carry 的过去式、过去分词";
        QTest::newRow("a word and no form") << "apple" << "apple" << "" << "";
        // WordNet may give a base form as its own base; that must not show up as another entry.
        QTest::newRow("a base form itself") << "carry" << "carry" << "" << "";
        // Without an entry of its own the word has no base: "go" is the result itself, and the
        // relation is read from the headword.
        QTest::newRow("a form that is no entry") << "went" << "go" << "" << "go 的过去式";
    }
    void formsThatAreEntries() {
        QFETCH(QString, selection);
        QFETCH(QString, word);
        QFETCH(QString, base);
        QFETCH(QString, relation);
        if (!QFile::exists(realDictionary()))
            QSKIP("the dictionary store has not been made (scripts/setup.sh makes it)");
        const Dictionary dictionary(realDictionary());
        const Headword headword = WordLookup(dictionary, std::make_unique<HunspellSpeller>()).find(selection);
        QCOMPARE(headword.result, Headword::Result::Found);
        QCOMPARE(headword.word, word);
        // A missing base compares as an empty string, which is what the rows without one expect.
        QCOMPARE(headword.base ? headword.base->entry.word : QString(), base);
        // The relation sits in one of two places: with the base when there is one, else with the
        // headword.
        QCOMPARE(headword.base ? headword.base->relation : headword.relation, relation);
        if (headword.base) // the base comes whole: its gloss, its page
            QVERIFY(!headword.base->entry.details.toString().isEmpty() &&
                    headword.base->entry.webDetails.toString().contains("kzw-entry"));
    }

    // The look-up's morphology reads WordNet's lemmas and exceptions from the dictionary store: for
    // forms of its own and every eighth form the dataset names (WordNet's library is slow), it reads
    // what WordNet's library reads. Of all the dataset's forms, one differs: WordNet's library finds
    // no base for "see-throughs", where its rules give the listed "see-through".
    void morphologyMatchesWordNet() {
        if (!QFile::exists(realDictionary()))
            QSKIP("the dictionary store has not been made (scripts/setup.sh makes it)");
        const Dictionary dictionary(realDictionary());
        // Both are given the same forms: this one reads the store's tables, the other WordNet's
        // own library.
        WordNetForms ours(dictionary);
        WordNetMorphology wordnet;
        QStringList forms{"went",   "mice",     "better",    "best",      "spoonsful", "glasses",
                          "boxes",  "churches", "women",     "studies",   "making",    "hoped",
                          "larger", "biggest",  "ran",       "geese",     "axes",      "does",
                          "leaves", "data",     "look up",   "ate",       "running",   "x",
                          "buster", "popes",    "grown-ups", "check-ups", "ski-ing",   "cross-examining"};
        // A second read-only connection, since Dictionary has no way to list its forms.
        sql::Database store(realDictionary(), sql::Database::Mode::ReadOnly);
        sql::Statement all(store, QStringLiteral("select form from forms where rowid % 8 = 0"));
        while (all.step())
            forms << all.value(0).toString();
        // Guards the comparison itself: with an empty or shrunken table the loop below would pass
        // on the few forms written above. More than 4000 from every eighth row means some 32,000
        // forms in the table.
        QVERIFY(forms.size() > 4000);
        QStringList differ;
        for (const QString& form : std::as_const(forms)) {
            // The lists are compared whole, so the order of the bases counts too; baseHeadword
            // relies on it between equal ranks.
            if (ours.baseForms(form) != wordnet.baseForms(form) && form != "see-throughs")
                differ << QStringLiteral("%1: %2 / %3")
                              .arg(form, ours.baseForms(form).join(','), wordnet.baseForms(form).join(','));
        }
        // The differences are gathered first, so a failure shows their number and up to twenty of
        // them instead of just the first.
        QVERIFY2(differ.isEmpty(),
                 qPrintable(QString::number(differ.size()) + ": " + differ.mid(0, 20).join("; ")));
    }

    // The readings the data builder stores are what the search would compute: for a sample of the
    // real store's forms, the stored entry is the one baseHeadword chooses over the store itself.
    void storedReadingsMatchTheSearch() {
        if (!QFile::exists(realDictionary()))
            QSKIP("the dictionary store has not been made (scripts/setup.sh makes it)");
        const Dictionary dictionary(realDictionary());
        WordNetForms morphology(dictionary);
        // Reads ranks and lemmas from the same store whose readings are checked, so both sides
        // rest on the same data.
        const BaseLookups lookups = lookupsIn(dictionary);
        sql::Database store(realDictionary(), sql::Database::Mode::ReadOnly);
        sql::Statement all(store, QStringLiteral("select form from readings"));
        QStringList forms;
        while (all.step())
            forms << all.value(0).toString();
        // A store with few readings would leave little to compare, and an empty one would pass
        // unnoticed.
        QVERIFY2(forms.size() > 50000, qPrintable(QString::number(forms.size())));
        // Asked for by name because the sample below may step over them.
        for (const QString& form : {QStringLiteral("went"), QStringLiteral("mice"), QStringLiteral("wolves")})
            QVERIFY2(forms.contains(form), qPrintable(form));
        QStringList differ;
        // Every fortieth form: more than 50,000 forms give over 1,250 comparisons, spread over the
        // whole table.
        for (qsizetype i = 0; i < forms.size(); i += 40) {
            // A form without a stored entry gives an empty word, which then counts as a difference
            // if the search finds one.
            const QString stored = dictionary.findReading(forms.at(i)).value_or(BookEntry{}).word;
            const QString computed = baseHeadword(forms.at(i), morphology, lookups);
            if (stored != computed)
                differ << QStringLiteral("%1: %2 / %3").arg(forms.at(i), stored, computed);
        }
        QVERIFY2(differ.isEmpty(), qPrintable(differ.mid(0, 20).join("; ")));
    }

    // Likewise for the entries that are also a form of another: for a sample of the real store's
    // entries, the other entry the store names is the one the search would find, and none where it
    // finds none, so the look-up can leave the search out.
    void storedEntryReadingsMatchTheSearch() {
        if (!QFile::exists(realDictionary()))
            QSKIP("the dictionary store has not been made (scripts/setup.sh makes it)");
        const Dictionary dictionary(realDictionary());
        // Without this table alsoFormOf would be empty for each word, and the comparison would say
        // nothing about stored forms.
        QVERIFY(dictionary.knowsFormsOfEntries());
        WordNetForms morphology(dictionary);
        const BaseLookups lookups = lookupsIn(dictionary);
        sql::Database store(realDictionary(), sql::Database::Mode::ReadOnly);
        sql::Statement all(store, QStringLiteral("select word from word where rowid % 5 = 0"));
        int withBase = 0;
        QStringList differ;
        while (all.step()) {
            const QString word = all.value(0).toString();
            const std::optional<Dictionary::WordMatch> match = dictionary.findWordOrReading(word);
            // Only an own entry can have another beside it; a word reached through a reading is
            // left to the test above.
            if (!match || !match->ownEntry)
                continue;
            QString computed = baseHeadword(word, morphology, lookups);
            // The search drops a base that is the entry itself, whatever its case, so the same is
            // done here before comparing.
            if (computed.compare(match->entry.word, Qt::CaseInsensitive) == 0)
                computed.clear();
            const QString stored = match->alsoFormOf ? match->alsoFormOf->word : QString();
            // Adds one for each word with a stored other entry.
            withBase += !stored.isEmpty();
            if (stored != computed)
                differ << QStringLiteral("%1: %2 / %3").arg(word, stored, computed);
        }
        // Two empty answers also count as equal, so enough words must really have another entry
        // for the match to mean something.
        QVERIFY2(withBase > 1000, qPrintable(QString::number(withBase)));
        QVERIFY2(differ.isEmpty(),
                 qPrintable(QString::number(differ.size()) + ": " + differ.mid(0, 20).join("; ")));
    }

    // The pop-up's summary, read back from the page fragment the data builder writes.
    void summary_data() {
        QTest::addColumn<QString>("phonetic");
        QTest::addColumn<QString>("tags");
        // A list of lists: the examples are grouped, and a group may be empty.
        QTest::addColumn<QList<QStringList>>("examples");
        QTest::addColumn<QString>("expectedPhonetic");
        QTest::addColumn<QStringList>("expectedTags");
        QTest::addColumn<QStringList>("expectedExamples");
        // The tags go in as the dataset's codes and come back as the page shows them: "cet4" as
        // "四级", "gre" as "GRE".
        QTest::newRow("plain") << "gou"
                               << "cet4 gre" << QList<QStringList>{{"it's my go"}} << "[gou]"
                               << QStringList{"四级", "GRE"} << QStringList{"it's my go"};
        // No phonetic must give an empty string, not a pair of empty brackets.
        QTest::newRow("no phonetic, no tags")
            << ""
            << "" << QList<QStringList>{} << "" << QStringList{} << QStringList{};
        // The characters that mean something in HTML must come back as they went in, neither lost
        // as tags nor left as entities.
        QTest::newRow("markup in the data is text")
            << "a<b>&c"
            << "zk" << QList<QStringList>{{"say \"<b>hi</b>\" & go"}} << "[a<b>&c]" << QStringList{"中考"}
            << QStringList{"say \"<b>hi</b>\" & go"};
        // Of four examples in three groups, "one" and "two" come from the first, the empty group
        // adds nothing, "three" fills the limit and "four" is left out.
        QTest::newRow("three at most, in page order")
            << "x"
            << "ky" << QList<QStringList>{{"one", "two"}, {}, {"three", "four"}} << "[x]"
            << QStringList{"考研"} << QStringList{"one", "two", "three"};
    }

    void summary() {
        QFETCH(QString, phonetic);
        QFETCH(QString, tags);
        QFETCH(QList<QStringList>, examples);
        tools::EcdictEntry e = entry(QStringLiteral("go"));
        e.phonetic = phonetic;
        e.tag = tags;
        e.definition = QStringLiteral("n. one\nv. two\nv. three");
        e.examples = examples;
        // The page fragment is made by the data builder's own function, so the summary is tested
        // against what is really written. The gloss is given with CR LF between its lines.
        const BookEntry book{e.word, QStringLiteral("n. 去\r\nv. 走"), tools::webDetailsOf(e), {}, {}};
        // The limit of three is what the last data row depends on.
        const EntrySummary summary = summarize(book, 3);
        QCOMPARE(summary.word, QStringLiteral("go"));
        // The line ends come out as a plain LF, one sense to a line.
        QCOMPARE(summary.gloss, QStringLiteral("n. 去\nv. 走"));
        // QTEST compares with the named column of the current row.
        QTEST(summary.phonetic, "expectedPhonetic");
        QTEST(summary.tags, "expectedTags");
        QTEST(summary.examples, "expectedExamples");
    }
};

// Runs without a GUI application. The moc file is included after it because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHeadword)
#include "tst_headword.moc"
