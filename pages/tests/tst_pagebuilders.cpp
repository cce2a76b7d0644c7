// The pure builders of the definition page: look-up addresses, ReplaceAll, word pages, captions.
#include "pages/lookup.h"
#include "pages/wordpage.h"

#include <QtTest>

using namespace kzw::pages;

// Each slot with a _data partner runs once for every row of that table, and a failure is reported
// under the row's name. The builders take and return plain strings, so no window or browser is
// needed.
class TestPageBuilders : public QObject {
    Q_OBJECT
private slots:
    void percentEncode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // Even letters that an address could carry as they are get encoded: "a" is byte 61 in hex,
        // so "abc" becomes %61%62%63.
        QTest::newRow("letters too") << "abc"
                                     << "%61%62%63";
        QTest::newRow("space is %20") << "a b"
                                      << "%61%20%62";
        // The bytes are those of GBK, not UTF-8: this character has two of them there, D6 and D0,
        // where UTF-8 would give three.
        QTest::newRow("GBK bytes") << "中"
                                   << "%D6%D0";
        QTest::newRow("upper-case hex") << "东"
                                        << "%B6%AB";
        QTest::newRow("reserved characters") << "/?&+%"
                                             << "%2F%3F%26%2B%25";
        // GBK has no code for this character, but its superset GB18030 writes it in four bytes, 94
        // 39 FC 36. All four must appear; a question mark or a shortened code would lose the
        // character.
        QTest::newRow("outside GBK keeps every byte") << "😀"
                                                      << "%94%39%FC%36";
        QTest::newRow("empty") << ""
                               << "";
    }
    void percentEncode() {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(PercentEncode(text), encoded);
    }

    void lookupUrls_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("url");
        QTest::newRow("word") << "abandon"
                              << "http://dict.test/%61%62%61%6E%64%6F%6E/";
        // The address is the root, the encoded word and a slash. With no word the root's slash and
        // the closing one meet, and they are not merged.
        QTest::newRow("empty: a second slash") << ""
                                               << "http://dict.test//";
        // The word is not trimmed: the blank at each end becomes a %20 of its own.
        QTest::newRow("blanks kept") << " abc "
                                     << "http://dict.test/%20%61%62%63%20/";
        QTest::newRow("Chinese") << "中"
                                 << "http://dict.test/%D6%D0/";
    }
    void lookupUrls() {
        QFETCH(QString, word);
        QFETCH(QString, url);
        // The root is passed in, so the expected addresses do not depend on the one the program
        // uses; nothing is fetched.
        QCOMPARE(BuildLookupUrl("http://dict.test/", word), url);
    }

    // BuildLookupUrl puts the word straight after the root it is given, so the root has to bring
    // exactly one slash: without it the word would run into the host, and with two the path would
    // gain an empty part.
    void lookupRootIsAnHttpAddress() {
        QVERIFY(lookupRoot().startsWith("http://"));
        QVERIFY(lookupRoot().endsWith("/"));
        QVERIFY(!lookupRoot().endsWith("//"));
    }

    // The replacement is plain text. Several rows use characters that regular-expression
    // replacements treat as commands, and they must come out unchanged.
    void replaceAll_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        QTest::newRow("every occurrence") << "a-x-b-x"
                                          << "x"
                                          << "y"
                                          << "a-y-b-y";
        // In a regular-expression replacement $1 would stand for a group and $& for the whole
        // match; here all four characters are inserted.
        QTest::newRow("dollar literal") << "<x>"
                                        << "x"
                                        << "$1$&"
                                        << "<$1$&>";
        QTest::newRow("backslash literal") << "<x>"
                                           << "x"
                                           << "C:\\a\\"
                                           << "<C:\\a\\>";
        QTest::newRow("ampersand literal") << "<x>"
                                           << "x"
                                           << "&amp;&"
                                           << "<&amp;&>";
        // The search goes on after the inserted text. If it looked at that text again, "x" to "xx"
        // would find a new match each time and not end.
        QTest::newRow("pattern inside replacement not searched again") << "x"
                                                                       << "x"
                                                                       << "xx"
                                                                       << "xx";
        // The match at position 0 uses up two letters and the search resumes at position 2, where
        // a single "a" is left: "b" and then "a". Searching from the right would give "ab".
        QTest::newRow("no overlap") << "aaa"
                                    << "aa"
                                    << "b"
                                    << "ba";
        QTest::newRow("case-sensitive") << "X x"
                                        << "x"
                                        << "y"
                                        << "X y";
        QTest::newRow("none found") << "abc"
                                    << "z"
                                    << "y"
                                    << "abc";
        QTest::newRow("empty text") << ""
                                    << "x"
                                    << "y"
                                    << "";
    }
    void replaceAll() {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        QCOMPARE(ReplaceAll(text, pattern, replacement), result);
    }

    // A page is made from a template, whose placeholder "wordcontent" gives way to the word's
    // details, and a folder, which takes the place of a fixed path prefix in those details.
    void wordPages_data() {
        QTest::addColumn<QString>("pageTemplate");
        QTest::addColumn<QString>("webDetails");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("page");
        const QString prefix = "E:/bbs/vnx/xcar/";
        QTest::newRow("placeholder replaced") << "<b>wordcontent</b>"
                                              << "hi"
                                              << "/p/"
                                              << "<b>hi</b>";
        // Without a placeholder the details have no place to go and are dropped; the template is
        // still returned as the page.
        QTest::newRow("no placeholder: template unchanged") << "<b>none</b>"
                                                            << "hi"
                                                            << "/p/"
                                                            << "<b>none</b>";
        QTest::newRow("twice: word twice") << "wordcontent|wordcontent"
                                           << "hi"
                                           << "/p/"
                                           << "hi|hi";
        QTest::newRow("other letter case is text") << "WordContent wordcontent"
                                                   << "hi"
                                                   << "/p/"
                                                   << "WordContent hi";
        // The template is handled as text, not as HTML, so the placeholder counts inside
        // attributes and comments as well.
        QTest::newRow("in an attribute and a comment") << "<a title=\"wordcontent\"><!--wordcontent-->"
                                                       << "hi"
                                                       << "/p/"
                                                       << "<a title=\"hi\"><!--hi-->";
        QTest::newRow("empty details: placeholder removed") << "[wordcontent]"
                                                            << ""
                                                            << "/p/"
                                                            << "[]";
        // The placeholder that comes in with the details stays: inserted text is not searched for
        // it again.
        QTest::newRow("details holding the placeholder") << "[wordcontent]"
                                                         << "wordcontent"
                                                         << "/p/"
                                                         << "[wordcontent]";
        // The prefix ends in a slash and so does the folder, so swapping one for the other leaves
        // exactly one slash before "res".
        QTest::newRow("prefix replaced, slashes kept") << "wordcontent"
                                                       << "<img src=\"" + prefix + "res/a/b.png\">"
                                                       << "/opt/kzw/"
                                                       << "<img src=\"/opt/kzw/res/a/b.png\">";
        QTest::newRow("prefix twice") << "wordcontent" << prefix + "a " + prefix + "b"
                                      << "/p/"
                                      << "/p/a /p/b";
        // The prefix is matched with its letter case, so "e:" in place of "E:" is enough to leave
        // the path alone.
        QTest::newRow("lower-case drive stays") << "wordcontent"
                                                << "e:/bbs/vnx/xcar/a"
                                                << "/p/"
                                                << "e:/bbs/vnx/xcar/a";
        // A folder's name may hold characters that are special in replacement patterns; like the
        // details, it is inserted as it stands.
        QTest::newRow("folder with $ and backslash") << "wordcontent" << prefix + "a"
                                                     << "C:\\$x\\"
                                                     << "C:\\$x\\a";
    }
    void wordPages() {
        QFETCH(QString, pageTemplate);
        QFETCH(QString, webDetails);
        QFETCH(QString, folder);
        QFETCH(QString, page);
        QCOMPARE(BuildWordPage(pageTemplate, webDetails, folder), page);
    }

    void glossCaptions() {
        QCOMPARE(BuildGlossCaption("abandon", "六级"), QStringLiteral("【abandon】六级需要掌握的词义"));
        // With an empty book name the words around it simply close up, with no gap or stray mark.
        QCOMPARE(BuildGlossCaption("abandon", ""), QStringLiteral("【abandon】需要掌握的词义"));
        // The caption for one's own book has a builder of its own, with the book's name at the end
        // and without the words about having to master the meanings.
        QCOMPARE(BuildOwnBookGlossCaption("abandon"), QStringLiteral("【abandon】的词义 · 生词本"));
    }

    // The page's title names the open book where the product's name names the default one.
    void pageTitles_data() {
        // The title is the product's name with the default book's short name exchanged for the
        // open book's, then a space and the version.
        QTest::addColumn<QString>("softName");
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("title");
        QTest::newRow("the default book") << "悦词坊英语六级词汇" << "六级" << "悦词坊英语六级词汇 1.3";
        QTest::newRow("another book") << "悦词坊英语六级词汇" << "牛津3000" << "悦词坊英语牛津3000词汇 1.3";
        QTest::newRow("one's own book") << "悦词坊英语六级词汇" << "生词本" << "悦词坊英语生词本词汇 1.3";
        // This name does not contain the default book's short name, so there is nothing to
        // exchange: the open book is left out of the title and only the version is added.
        QTest::newRow("a name without the short name") << "悦词坊" << "四级" << "悦词坊 1.3";
    }
    void pageTitles() {
        QFETCH(QString, softName);
        QFETCH(QString, book);
        QFETCH(QString, title);
        // The default book's short name is the same for all rows; when the open book is that one
        // too, the exchange changes nothing.
        QCOMPARE(BuildPageTitle(softName, "六级", book, "1.3"), title);
    }
};

QTEST_GUILESS_MAIN(TestPageBuilders)
#include "tst_pagebuilders.moc"
