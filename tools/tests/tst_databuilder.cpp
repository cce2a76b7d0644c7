// The vocabulary data builder: CSV reading, the row contents, the written files and the real data.
#include "testsupport/fixtures.h"
#include "tools/datafiles.h"
#include "tools/ecdict.h"
#include "tools/entryrow.h"
#include "tools/wordnet.h"
#include "vocabulary/rowquery.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/store.h"
#include "vocabulary/storeerror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::tools;

namespace {

// Collects what readCsv reports into plain strings for comparison. The header row gets no special
// treatment here: each record, first or not, becomes one list.
QList<QStringList> records(const QByteArray& csv) {
    QList<QStringList> out;
    readCsv(csv, [&](const std::vector<QByteArrayView>& fields) {
        QStringList record;
        // The views point into a buffer that lasts only for the callback, so each field is copied
        // into a QString before the callback returns.
        for (const auto field : fields)
            record << QString::fromUtf8(field);
        out << record;
    });
    return out;
}

// An entry with a gloss and an exam tag, which is enough for inDictionary to accept it. Tests then
// overwrite just the fields they are about.
EcdictEntry entry(const QString& word) {
    EcdictEntry e;
    e.word = word;
    e.translation = QStringLiteral("n. 词");
    e.tag = QStringLiteral("cet6");
    return e;
}

} // namespace

// QtTest runs each private slot as a test, and runs a slot ending in `_data` first to supply the
// rows for its namesake. The slots share no members, so they can run singly and in any order. The
// tests of real data depend on files outside the test: the installed WordNet and the stores in
// KZW_BIN_DIR.
class TestDataBuilder : public QObject {
    Q_OBJECT
private slots:
    void csvRecords_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QList<QStringList>>("expected");
        QTest::newRow("plain") << QByteArray("a,b,c\nd,e,f\n") << QList<QStringList>{{"a", "b", "c"}, {"d", "e", "f"}};
        // The last record counts even when the data ends without a line end.
        QTest::newRow("no final line end") << QByteArray("a,b") << QList<QStringList>{{"a", "b"}};
        // A comma at the end of the line opens one more field, so two commas give three fields,
        // the outer two empty.
        QTest::newRow("empty fields") << QByteArray(",x,\n") << QList<QStringList>{{"", "x", ""}};
        QTest::newRow("comma inside quotes") << QByteArray("\"s,t\",u\n") << QList<QStringList>{{"s,t", "u"}};
        // The bytes are `"say ""hi""",z`. Of the three quotes before the comma, the first two
        // stand for one literal quote and the third closes the field.
        QTest::newRow("doubled quote") << QByteArray("\"say \"\"hi\"\"\",z\n")
                                       << QList<QStringList>{{"say \"hi\"", "z"}};
        QTest::newRow("line break inside quotes") << QByteArray("\"one\ntwo\",3\nnext,4\n")
                                                  << QList<QStringList>{{"one\ntwo", "3"}, {"next", "4"}};
        QTest::newRow("CR LF line ends") << QByteArray("a,b\r\nc,d\r\n") << QList<QStringList>{{"a", "b"}, {"c", "d"}};
        // The C++ literal holds a backslash and an n, not a line feed. The reader passes them
        // through unchanged; turning escapes into characters is a separate step, covered by
        // datasetEscapes.
        QTest::newRow("escaped line break stays two characters") << QByteArray("\"n. x\\ny\"\n")
                                                                  << QList<QStringList>{{"n. x\\ny"}};
        // Eighteen fields are more than the thirteen columns of the dataset's header, so the
        // reader must not rely on that column count. The input also ends right at a closing quote.
        QTest::newRow("many quoted fields") << QByteArray(R"("1","2","3","4","5","6","7","8","9","10","11","12","13","14","15","16","17","18")")
                                            << QList<QStringList>{{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                                                                   "11", "12", "13", "14", "15", "16", "17", "18"}};
    }
    void csvRecords() {
        QFETCH(QByteArray, csv);
        QFETCH(QList<QStringList>, expected);
        // Comparing the nested lists whole also checks the number of records and the number of
        // fields in each.
        QCOMPARE(records(csv), expected);
    }

    void examTags_data() {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<bool>("cet6");
        QTest::newRow("among others") << "zk gk cet4 cet6 ky" << true;
        QTest::newRow("alone") << "cet6" << true;
        QTest::newRow("only cet4") << "cet4 ky" << false;
        // "cet61" begins with "cet6", so a plain substring search would wrongly accept it.
        QTest::newRow("longer token") << "cet61" << false;
        QTest::newRow("none") << "" << false;
    }
    void examTags() {
        QFETCH(QString, tags);
        QFETCH(bool, cet6);
        EcdictEntry e;
        e.tag = tags;
        QCOMPARE(hasTag(e, u"cet6"), cet6);
    }

    // The dataset writes line ends, tabs and backslashes as escapes; the stores hold what they stand
    // for, whichever field they are in.
    void datasetEscapes_data() {
        QTest::addColumn<QByteArray>("translation");
        QTest::addColumn<QString>("gloss");
        // In the raw string `\n` is two characters, as in the dataset, while the expected gloss
        // holds real CR LF pairs, the separator glossOf puts between lines.
        QTest::newRow("LF") << QByteArray(R"(n. 交易\nvi. 处理\n[计] 发牌)")
                            << QStringLiteral("n. 交易\r\nvi. 处理\r\n[计] 发牌");
        // The escaped CR LF counts as one break, not two, and the one at the end leaves no empty
        // last line in the gloss.
        QTest::newRow("CR LF") << QByteArray(R"(art. 一\r\nnum. 第一的\r\n)") << QStringLiteral("art. 一\r\nnum. 第一的");
        QTest::newRow("CR alone") << QByteArray(R"(第一的\r)") << QStringLiteral("第一的");
        // Both the empty line and the line of two spaces vanish, which leaves a single separator
        // between the two glosses.
        QTest::newRow("empty lines") << QByteArray(R"(甲\n\n  \n乙)") << QStringLiteral("甲\r\n乙");
        // `\t` becomes a tab and `\\` one backslash, but `\x` is no known escape and keeps both
        // its characters.
        QTest::newRow("tab and backslashes") << QByteArray(R"(a\tb \\ c \x)") << QStringLiteral("a\tb \\ c \\x");
    }

    void datasetEscapes() {
        QFETCH(QByteArray, translation);
        QFETCH(QString, gloss);
        // The header and the row stop at `exchange`, so a record without the last two columns must
        // still give an entry. The translation is inserted without quotes, so no test row may
        // contain a comma or a double quote. The definition mixes `\r\n`, `\r` and a trailing
        // `\r\n`, which makes three lines.
        const QByteArray csv = "word,phonetic,definition,translation,pos,collins,oxford,tag,bnc,frq,exchange\n"
                               "deal,di:l,\"n. a plank\\r\\nv. act\\rn. more\\r\\n\"," +
                               translation + ",,0,0,cet6,0,0,\n";
        QTemporaryDir dir;
        QFile file(dir.filePath("ecdict.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(csv) == csv.size());
        // QFile buffers its writes, so the file has to be closed before readEcdictFile opens it by
        // path, or the reader could find it incomplete.
        file.close();
        QList<EcdictEntry> entries;
        readEcdictFile(file.fileName(), [&](EcdictEntry&& e) { entries += std::move(e); });
        QCOMPARE(entries.size(), 1);
        QCOMPARE(glossOf(entries[0]), gloss);
        const QString html = webDetailsOf(entries[0]);
        QVERIFY2(!html.contains(QLatin1String("\\r")) && !html.contains(QLatin1String("\\n")), qPrintable(html));
        // One list item for each of the three definition lines; the trailing break adds no fourth.
        QCOMPARE(html.count(QLatin1String("<li><span class=\"kzw-pos\">")), 3);
    }

    void glossAndKind() {
        QCOMPARE(kindOf(QStringLiteral("deal")), QStringLiteral("D"));
        QCOMPARE(kindOf(QStringLiteral("Aids")), QStringLiteral("A"));
    }

    void webDetailsContent() {
        EcdictEntry e = entry(QStringLiteral("deal"));
        e.phonetic = QStringLiteral("di:l");
        e.definition = QStringLiteral("n. a <b>plank</b> & more\nv. act between parties");
        e.collins = 3;
        e.oxford = true;
        e.tag = QStringLiteral("cet4 cet6");
        e.exchange = QStringLiteral("p:dealt/d:dealt/i:dealing/3:deals");
        const QString html = webDetailsOf(e);
        const QString prefix = QString::fromUtf16(AuthoringPrefix);
        QVERIFY(html.contains(prefix + "res/word.css"));
        // One star image is drawn per Collins star, so the count equals `collins`.
        QCOMPARE(html.count(prefix + "res/star.svg"), 3);
        QVERIFY(html.contains("牛津3000核心词"));
        QVERIFY(html.contains("[di:l]"));
        QVERIFY(html.contains("a &lt;b&gt;plank&lt;/b&gt; &amp; more")); // dataset text is escaped
        QCOMPARE(html.count("<li><span class=\"kzw-pos\">"), 2);
        // The label comes from the type letter in `exchange`: "p:dealt" gives the past tense, and
        // "3:deals" below gives the third person singular.
        QVERIFY(html.contains("过去式：<b>dealt</b>"));
        QVERIFY(html.contains("第三人称单数：<b>deals</b>"));
        // The angle brackets in the searched text require the label to be the whole content of an
        // element, not part of a longer text.
        QVERIFY(html.contains(">四级<") && html.contains(">六级<"));
    }

    // WordNet's examples go under the sense whose definition and part of speech they share.
    void senseExamples() {
        SenseExamples wordnet;
        // Lines that start with spaces are the licence text at the head of a WordNet data file.
        // They give no sense, even when they hold a bar and a quoted text like this one.
        wordnet.addDataLine(u"  1 This software and database is being provided | \"not a sense\"");
        // The gloss follows the bar: first the definition, then the examples in double quotes. The
        // definition ends before the semicolon that leads to the first quote.
        wordnet.addDataLine(
            u"00064504 04 n 03 go 0 spell 0 tour 0 002 @ 00063652 n 0000 | a time for working "
            u"(after which you will be relieved by someone else); \"it's my go\"; \"a spell of "
            u"work\"");
        // This definition has a semicolon of its own ("change location; move"), so the gloss can't
        // simply be cut at the first one. The source named after the last quote is not part of the
        // example.
        wordnet.addDataLine(
            u"01835496 38 v 01 go 0 001 @ 01831531 v 0000 | change location; move; \"How fast "
            u"does your new car go?\"; \"We travelled <far> & wide\" - Shakespeare");
        wordnet.addDataLine(
            u"00017852 00 s 01 abloom 0 001 & 00017782 a 0000 | in bloom; \"gardens abloom\"");
        wordnet.addDataLine(u"00064999 04 n 01 turn 0 000 | a time for working; without examples");
        // Five lines were added, but the licence line and the sense without examples are not
        // counted.
        QCOMPARE(wordnet.senses(), 3);

        EcdictEntry e = entry(QStringLiteral("go"));
        // Five lines, the second only white space. The fourth repeats the noun's definition under
        // "v.", so matching by the definition's text alone would give it the wrong examples.
        e.definition =
            QStringLiteral("n. a time for working (after which you will be relieved by someone "
                           "else)\n  \nv. change location; move\nv. a time for working (after which you "
                           "will be relieved by someone else)\na. in bloom");
        attachExamples(e, wordnet);
        // The blank line keeps its own empty slot, so that index i in `examples` still belongs to
        // line i of `definition`.
        QCOMPARE(e.examples.size(), 5);
        QCOMPARE(e.examples.at(0), QStringList({"it's my go", "a spell of work"}));
        QCOMPARE(e.examples.at(2),
                 QStringList({"How fast does your new car go?", "We travelled <far> & wide"}));
        QVERIFY(e.examples.at(3).isEmpty()); // the same words as a noun's sense, but a verb
        QCOMPARE(e.examples.at(4), QStringList({"gardens abloom"})); // satellites are adjectives

        const QString html = webDetailsOf(e);
        // Gives the 1-based position of the list item an example stands in, by counting the item
        // openings before it, or -1 when the example is not in the page.
        const auto senseOf = [&](const QString& example) {
            const qsizetype at = html.indexOf(example);
            return at < 0 ? -1 : html.left(at).count(QStringLiteral("<li><span class=\"kzw-pos\">"));
        };
        // The label appears once per sense that has examples: three times here, although there are
        // five examples.
        QCOMPARE(html.count(QStringLiteral("例句")), 3);
        QCOMPARE(senseOf("it's my go"), 1);
        QCOMPARE(senseOf("We travelled &lt;far&gt; &amp; wide"), 2);
        // Line index 4 of the definition is only the fourth item on the page, because the blank
        // line makes no item.
        QCOMPARE(senseOf("gardens abloom"), 4);
    }

    // The real WordNet 3.0 files of the machine (Debian's wordnet-base).
    void realSenseExamples() {
        const SenseExamples wordnet = SenseExamples::read(QStringLiteral("/usr/share/wordnet"));
        QVERIFY(wordnet.senses() > 30000);
        // The part of speech is passed with its full stop, as it stands at the head of a
        // definition line in the dataset.
        QVERIFY(wordnet.of(u"v.", u"move away from a place into another direction")
                    .contains("Go away before I start to cry"));
        QVERIFY(wordnet
                    .of(u"n.",
                        u"any of numerous small rodents typically resembling diminutive rats having pointed "
                        u"snouts and small ears on elongated bodies with slender usually hairless tails")
                    .isEmpty());
    }

    void templateHasOnePlaceholder() {
        const QString page = pageTemplate();
        // The bare word is counted wherever it occurs, so using it elsewhere in the template, even
        // in a comment or a class name, fails here.
        QCOMPARE(page.count("wordcontent"), 1);
        QVERIFY(page.contains("<meta charset=\"utf-8\">"));
        QVERIFY(page.startsWith("<!DOCTYPE html>"));
    }

    void writtenFiles() {
        QTemporaryDir dir;
        std::vector<EcdictEntry> entries = {entry("zeal"), entry("Abide"), entry("abandon"), entry("abide")};
        // writeVocabulary keeps the order it is given, so the sorting has to happen first. "Abide"
        // and "abide" are equal without regard to case; the case-sensitive tie-break then puts the
        // capital first.
        sortAlphabetically(entries);
        const QString words = dir.filePath("wd.cfg");
        const QString settings = dir.filePath("xs.cfg");
        writeVocabulary(words, entries);
        ProductRecord record{"name", "六级", "1.3", "kzw://app/res/home.html", "http://127.0.0.1/ad"};
        writeSettings(settings, "secret", record, pageTemplate());

        // Ordering by rowid shows the order in which the rows were written, and quote() turns an
        // unset color into the visible text NULL instead of an empty column.
        const auto rows = test::runTool("sqlite3", {words, "select word, kind, checkbox, quote(color) from word order by rowid;"});
        QCOMPARE(rows.out.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"abandon|A|0|NULL", "Abide|A|0|NULL", "abide|A|0|NULL", "zeal|Z|0|NULL"}));
        const auto indexes = test::runTool("sqlite3", {words, "select name from sqlite_master where type='index' order by name;"});
        QCOMPARE(indexes.out.split('\n', Qt::SkipEmptyParts), (QStringList{"word_color", "word_kind", "word_word"}));

        // The settings file is unreadable without its key, and complete with it.
        const auto plain = test::runTool("sqlite3", {settings, "select count(*) from cfg;"});
        QVERIFY(plain.exitCode != 0);
        auto db = openStore(settings, "secret");
        RowQuery cfg("select * from cfg");
        cfg.open(*db);
        QCOMPARE(cfg.text("softshortname"), QStringLiteral("六级"));
        QCOMPARE(cfg.text("firstpageurl"), QStringLiteral("kzw://app/res/home.html"));
        RowQuery css("select css from style");
        css.open(*db);
        QCOMPARE(css.text("css"), pageTemplate());
        // The temporary file must be gone once the store has been moved to its final name.
        QVERIFY(!QFile::exists(words + ".part"));
    }

    // Which entries go into a book and into the dictionary store.
    void membership_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("oxford");
        QTest::addColumn<int>("collins");
        QTest::addColumn<int>("bnc");
        QTest::addColumn<int>("frq");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QStringList>("books");
        QTest::addColumn<bool>("inTheDictionary");
        const QString gloss = QStringLiteral("n. 词");
        QTest::newRow("two exams") << "cet4 gre" << false << 0 << 0 << 0 << gloss << QStringList{"cet4", "gre"} << true;
        // "cet66" is no book's tag, so the entry is in none of them, yet the dictionary takes it:
        // there it is enough that the entry has a tag.
        QTest::newRow("a tag inside another") << "cet66" << false << 0 << 0 << 0 << gloss << QStringList{} << true;
        QTest::newRow("the Oxford mark") << "" << true << 0 << 0 << 0 << gloss << QStringList{"oxford"} << true;
        // Books go by the marks alone; only the dictionary also asks for a translation.
        QTest::newRow("an exam word without Chinese") << "zk" << false << 0 << 0 << 0 << "" << QStringList{"zk"} << false;
        QTest::newRow("Collins stars only") << "" << false << 1 << 0 << 0 << gloss << QStringList{} << true;
        // The limit is inclusive: rank 60000 is in and 60001 is out, for either corpus.
        QTest::newRow("the 60,000th in the BNC") << "" << false << 0 << 60000 << 0 << gloss << QStringList{} << true;
        QTest::newRow("the 60,001st in the BNC") << "" << false << 0 << 60001 << 0 << gloss << QStringList{} << false;
        QTest::newRow("the 60,000th by frequency") << "" << false << 0 << 0 << 60000 << gloss << QStringList{} << true;
        // Rank 0 means no rank, so a bare test for "at most 60000" would wrongly let this entry
        // in.
        QTest::newRow("no rank, no mark") << "" << false << 0 << 0 << 0 << gloss << QStringList{} << false;
        QTest::newRow("a blank translation") << "" << true << 0 << 0 << 0 << "  " << QStringList{"oxford"} << false;
    }
    void membership() {
        QFETCH(QString, tag);
        QFETCH(bool, oxford);
        QFETCH(int, collins);
        QFETCH(int, bnc);
        QFETCH(int, frq);
        QFETCH(QString, translation);
        QFETCH(QStringList, books);
        QFETCH(bool, inTheDictionary);
        EcdictEntry e = entry("word");
        e.tag = tag;
        e.oxford = oxford;
        e.collins = collins;
        e.bnc = bnc;
        e.frq = frq;
        e.translation = translation;
        QStringList found;
        // The matches are collected in this order and compared as a list, so the expected books in
        // membership_data have to be listed in the same order.
        for (const char* book : {"zk", "gk", "cet4", "cet6", "ky", "ielts", "toefl", "gre", "oxford"}) {
            if (inBook(e, QString::fromLatin1(book)))
                found << book;
        }
        QCOMPARE(found, books);
        QCOMPARE(inDictionary(e), inTheDictionary);
    }

    // The books and the dictionary store the run command builds from the real dataset.
    void realBooks_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("words");
        // The figures are exact, so a change to the dataset or to the rules of inBook or
        // inDictionary requires new ones.
        QTest::newRow("中考") << "books/zk.cfg" << 1603;
        QTest::newRow("高考") << "books/gk.cfg" << 3677;
        QTest::newRow("四级") << "books/cet4.cfg" << 3849;
        QTest::newRow("六级") << "wd.cfg" << 5407;
        QTest::newRow("考研") << "books/ky.cfg" << 4801;
        QTest::newRow("雅思") << "books/ielts.cfg" << 5040;
        QTest::newRow("托福") << "books/toefl.cfg" << 6974;
        QTest::newRow("GRE") << "books/gre.cfg" << 7504;
        QTest::newRow("牛津3000") << "books/oxford.cfg" << 3461;
        QTest::newRow("the dictionary") << "dict.cfg" << 59137;
    }
    void realBooks() {
        QFETCH(QString, file);
        QFETCH(int, words);
        const QString path = QStringLiteral(KZW_BIN_DIR) + "/" + file;
        if (!QFile::exists(path))
            QSKIP("the books have not been made (scripts/setup.sh makes them)");
        // A comparison in SQLite yields 0 or 1, so each sum counts the rows that meet its
        // condition. coalesce makes a NULL gloss count as blank too.
        const auto counts = test::runTool(
            "sqlite3", {path, "select count(*), sum(color is not null), sum(trim(coalesce(details, '')) = '') "
                              "from word;"});
        const QStringList figures = counts.out.trimmed().split('|');
        // value() gives an empty string for a missing column, so if the tool prints nothing, the
        // comparison fails instead of indexing past the end.
        QCOMPARE(figures.value(0).toInt(), words);
        QCOMPARE(figures.value(1), QStringLiteral("0")); // nobody's levels
        if (file == "dict.cfg")
            QCOMPARE(figures.value(2), QStringLiteral("0")); // every entry has its Chinese
        // Restricted to indexes on `word`, because the dictionary store has further tables beside
        // it.
        const auto indexes = test::runTool(
            "sqlite3", {path, "select count(*) from sqlite_master where type='index' and tbl_name='word';"});
        QCOMPARE(indexes.out.trimmed(), QStringLiteral("3"));
    }

    // The data the run command builds from the real dataset.
    void realVocabulary() {
        const QString folder = QStringLiteral(KZW_BIN_DIR);
        const QString words = folder + "/wd.cfg";
        if (!QFile::exists(words))
            QSKIP("build/bin/wd.cfg has not been made (scripts/setup.sh makes it)");
        const auto counts = test::runTool("sqlite3", {words, "select count(*), count(distinct kind), "
                                                             "sum(webdetails like '%E:/bbs/vnx/xcar/res/word.css%'), "
                                                             "sum(color is not null) from word;"});
        // In order: the number of words, one letter group for each of the 26 letters, every row's
        // page linking the style sheet under its authoring path, and no row with a color.
        QCOMPARE(counts.out.trimmed(), QStringLiteral("5407|26|5407|0"));
        const auto sorted = test::runTool("sqlite3", {words, "select word from word order by rowid;"});
        QStringList list = sorted.out.split('\n', Qt::SkipEmptyParts);
        QStringList expected = list;
        // The expected list is the stored one sorted again without regard to case. A stable sort
        // leaves words that differ only in case as they were, so the lists match exactly when the
        // file was already in order; the order within such ties is not checked here.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(list, expected);
        const auto abandon = test::runTool("sqlite3", {words, "select details from word where word='abandon';"});
        QVERIFY(abandon.out.contains("放弃"));
        const auto settings = test::runTool(
            "sqlcipher",
            {folder + "/xs.cfg",
             "PRAGMA key=" + sql::storeKeyLiteral(QStringLiteral(KZW_SETTINGS_PASSWORD_FOR_TESTS)) +
                 ";"
                 "select softshortname from cfg;"});
        QCOMPARE(settings.out.trimmed().split('\n').last(), QStringLiteral("六级"));
        // The definition pages refer to word.css and star.svg by path, so the stores are of use
        // only with these files in place.
        QVERIFY(QFile::exists(folder + "/res/word.css"));
        QVERIFY(QFile::exists(folder + "/res/star.svg"));
        QVERIFY(QFile::exists(folder + "/res/home.html"));
    }
};

// Runs the tests with a QCoreApplication, so they need no display. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDataBuilder)
#include "tst_databuilder.moc"
