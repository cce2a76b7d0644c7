// The level table: what a stored colour means, and chart colours that a learner can tell apart.
#include "vocabulary/levels.h"

#include <QtTest>

#include <array>
#include <cmath>

using namespace kzw;

namespace {

using Rgb = std::array<double, 3>;
using Matrix = std::array<std::array<double, 3>, 3>;

// Undoes the sRGB transfer curve, taking a channel of 0 to 255 to linear light of 0 to 1. Channels
// up to 10 use the straight part of the curve (10 / 255 = 0.0392, below 0.04045); from 11 on the
// power applies.
double toLinear(double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// The inverse of toLinear. The clamp comes first because the vision matrices can leave the
// displayable range: under protanopia pure red gets -0.003882 in blue and pure green 1.052583 in
// red, which become 0 and 1.
double toSrgb(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return 255.0 * (c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
}

// How a colour looks with full protanopia or deuteranopia (Machado, Oliveira and Fernandes 2009,
// severity 1), or unchanged for the identity.
Rgb seenAs(unsigned rgb, const Matrix& vision) {
    // The matrix weights mix amounts of light, so the packed 0xRRGGBB channels are made linear
    // before they are combined.
    const Rgb linear{toLinear((rgb >> 16) & 0xFF), toLinear((rgb >> 8) & 0xFF), toLinear(rgb & 0xFF)};
    Rgb seen{};
    // Row i holds the shares of red, green and blue that make up seen channel i. The weights of a
    // row add up to about 1, so greys stay practically unchanged.
    for (size_t i = 0; i < 3; ++i)
        seen[i] = toSrgb(vision[i][0] * linear[0] + vision[i][1] * linear[1] + vision[i][2] * linear[2]);
    return seen;
}

} // namespace

// Lets a QVariant carry the matrix, which addColumn and QFETCH need for a test column. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Matrix)

class TestLevels : public QObject {
    Q_OBJECT
private slots:
    void storedColours_data() {
        QTest::addColumn<QVariant>("color");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<unsigned>("swatch");
        // The stored number keeps red in its lowest byte, the swatch in its highest: 7829503 is
        // 0x7777FF and its swatch is 0xFF7777.
        QTest::newRow("level one") << QVariant(255) << 1 << "一级重点记忆" << 0xFF0000u;
        QTest::newRow("level two") << QVariant(7829503) << 2 << "二级重点记忆" << 0xFF7777u;
        QTest::newRow("level three, as a 64-bit value") << QVariant(qint64(13158655)) << 3 << "三级重点记忆"
                                                        << 0xFFC8C8u;
        // Null and an unknown number both read as level 0 with an empty caption. The swatch of 0
        // in these rows is a filler that is never compared.
        QTest::newRow("no level") << QVariant() << 0 << "" << 0u;
        QTest::newRow("a colour that is no level") << QVariant(12345) << 0 << "" << 0u;
    }
    void storedColours() {
        QFETCH(QVariant, color);
        QFETCH(int, number);
        QFETCH(QString, caption);
        QFETCH(unsigned, swatch);
        QCOMPARE(levelNumber(color), number);
        QCOMPARE(levelCaption(color), caption);
        // Only a real level has a way back: its number must give the stored colour again, so the
        // two directions of the table cannot drift apart.
        if (number > 0) {
            QCOMPARE(levelColor(number), color.toInt());
            QCOMPARE(swatchRgb(color.toInt()), swatch);
        }
    }

    // The progress charts draw the three levels in one chart and the two answers in another; every
    // pair of the five stays well apart, for normal vision and for the common red-green deficiencies.
    void chartColoursStayApart_data() {
        QTest::addColumn<Matrix>("vision");
        // The identity row takes the same path through linear light and back, so its distances are
        // comparable with those of the other two rows.
        QTest::newRow("normal vision") << Matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        QTest::newRow("protanopia") << Matrix{{{0.152286, 1.052583, -0.204868},
                                               {0.114503, 0.786281, 0.099216},
                                               {-0.003882, -0.048116, 1.051998}}};
        QTest::newRow("deuteranopia") << Matrix{{{0.367322, 0.860646, -0.227968},
                                                 {0.280085, 0.672501, 0.047413},
                                                 {-0.011820, 0.042940, 0.968881}}};
    }
    void chartColoursStayApart() {
        QFETCH(Matrix, vision);
        std::vector<unsigned> colours;
        for (const LevelInfo& info : levels())
            colours.push_back(info.chartColour);
        colours.push_back(AnswerColours::Known);
        colours.push_back(AnswerColours::NotKnown);
        for (size_t a = 0; a < colours.size(); ++a) {
            // Starting b after a visits each unordered pair once and never compares a colour with
            // itself; five colours give ten pairs.
            for (size_t b = a + 1; b < colours.size(); ++b) {
                const Rgb x = seenAs(colours[a], vision);
                const Rgb y = seenAs(colours[b], vision);
                const double distance =
                    std::sqrt(std::pow(x[0] - y[0], 2) + std::pow(x[1] - y[1], 2) + std::pow(x[2] - y[2], 2));
                // The distance is measured on 0 to 255 channels as seen, not as stored. A gap of
                // 26 in all three channels passes (about 45.03), one of 25 fails (about 43.3). The
                // message prints the stored colours in hex, so a failing pair can be found in the
                // table.
                QVERIFY2(distance > 45, qPrintable(QStringLiteral("%1 and %2 are %3 apart")
                                                       .arg(colours[a], 6, 16, QLatin1Char('0'))
                                                       .arg(colours[b], 6, 16, QLatin1Char('0'))
                                                       .arg(distance)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestLevels)
#include "tst_levels.moc"
