// The text chunks a picture carries: written into Qt's PNG files and read back, only under
// the keys asked for, and refused when damaged, ambiguous or too large.

#include "export/picture/PngText.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

namespace PngText = Tesserin::Export::Picture::PngText;

namespace {

// The keys every read() below asks for. Texts under other keys must not show up in its entries.
const QStringList keys = {"Vornic-Script", "Script-SHA256"};
// 1 MiB, 1048576 bytes. It bounds the unpacked texts under the wanted keys taken together, not
// each one alone.
constexpr qsizetype largest = 1 << 20;

QByteArray qtPng() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray packed(const QByteArray& text) {
    return qCompress(text, 9).mid(4); // Qt puts the unpacked size before the zlib stream
}

// The two zero bytes after the method end an empty language tag and an empty translated keyword;
// their length is given because a plain literal would stop at the first zero. Only flag 1 packs
// the text, so flag 2 yields a chunk with an unknown flag and plain text.
QByteArray iTXt(const QByteArray& key, const QByteArray& text, char flag = 1, char method = 0) {
    return PngText::chunk("iTXt", key + '\0' + flag + method + QByteArray("\0\0", 2) +
                                      (flag == 1 ? packed(text) : text));
}

// The signature and header of a real PNG, `before`, its image data, `after` and the end.
QByteArray pngAround(const QByteArray& before, const QByteArray& after = QByteArray()) {
    const QByteArray png = qtPng();
    // The 8 bytes of the signature, then the IHDR chunk: 4 length, 4 type, 13 data and 4 checksum
    // bytes.
    const qsizetype header = 8 + 25;
    // The closing IEND chunk has no data, so it is just length, type and checksum: 12 bytes.
    const qsizetype end = png.size() - 12;
    return png.left(header) + before + png.mid(header, end - header) + after + png.mid(end);
}

struct Reading {
    bool ok = false;
    PngText::Entries entries;
    QString error;
};

// Takes the file by value because QBuffer needs a QByteArray it may modify, while callers pass
// temporaries.
Reading read(QByteArray file) {
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    Reading r;
    r.ok = PngText::read(buffer, keys, largest, r.entries, r.error);
    return r;
}

} // namespace

class TestPngText : public QObject {
    Q_OBJECT
private slots:
    void insertedTextsReadBackUnderTheirKeys() {
        QByteArray png = qtPng();
        // The umlaut fits Latin-1, the snowman does not, and the clef needs a surrogate pair in a
        // QString, so a writer or reader limited to a narrower encoding would fail here.
        const QString script = QString::fromUtf8("// Grüße ☃ 𝄞\nbox\n");
        QVERIFY(PngText::insert(
            png,
            {{"Software", "tesserin-cli 1"}, {"Script-SHA256", "abc"}, {"Vornic-Script", script}},
            {"Vornic-Script"}));
        // The added chunks must leave a file that Qt still decodes to the same pixels.
        QCOMPARE(QImage::fromData(png), QImage::fromData(qtPng()));
        const Reading r = read(png);
        QVERIFY2(r.ok, qPrintable(r.error));
        // "Software" was inserted too but is missing here, since it is not among the wanted keys.
        const PngText::Entries expected = {{"Script-SHA256", "abc"}, {"Vornic-Script", script}};
        QCOMPARE(r.entries, expected);
    }

    void textsOfEveryKindAndPlaceAreRead() {
        const QByteArray zTXt =
            PngText::chunk("zTXt", QByteArray("Script-SHA256\0\0", 15) + packed("abc"));
        const Reading r = read(pngAround(zTXt, iTXt("Vornic-Script", "box", 0)));
        QVERIFY2(r.ok, qPrintable(r.error));
        const PngText::Entries expected = {{"Script-SHA256", "abc"}, {"Vornic-Script", "box"}};
        QCOMPARE(r.entries, expected);
    }

    // Texts under other keys are neither unpacked nor checked nor counted, however large.
    void otherKeysArePassedOver() {
        QByteArray damaged = iTXt("Comment", QByteArray(largest * 4, 'a'));
        // The last byte belongs to the chunk's checksum, so flipping one bit there spoils the
        // checksum and leaves the text intact.
        damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 1);
        // A method byte of 7, an empty keyword and one of 100 bytes, beyond the 79 that PNG
        // allows: each would be an error if the reader judged chunks before comparing their keys.
        const QByteArray unknown =
            PngText::chunk("zTXt", QByteArray("Title\0\7junk", 11)) +
            PngText::chunk("tEXt", QByteArray("\0no keyword", 11)) +
            PngText::chunk("tEXt", QByteArray(100, 'k') + QByteArray("\0too long", 9));
        const Reading r =
            read(pngAround(damaged + unknown + damaged + iTXt("Vornic-Script", "box")));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.entries, PngText::Entries({{"Vornic-Script", "box"}}));
    }

    void unsoundTextsAreRefused_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        QByteArray badCrc = iTXt("Vornic-Script", "box");
        badCrc[badCrc.size() - 1] = char(badCrc[badCrc.size() - 1] ^ 1);
        QTest::newRow("a bad checksum")
            << pngAround(badCrc)
            << "the text 'Vornic-Script' of the PNG file is damaged: its checksum does not match.";
        const QString unknownMethod = "the text 'Vornic-Script' of the PNG file is compressed in a "
                                      "way this program does not know.";
        QTest::newRow("zTXt of another method")
            << pngAround(
                   PngText::chunk("zTXt", QByteArray("Vornic-Script\0\1", 15) + packed("box")))
            << unknownMethod;
        QTest::newRow("iTXt of another method")
            << pngAround(iTXt("Vornic-Script", "box", 1, 8)) << unknownMethod;
        QTest::newRow("iTXt with an unknown flag") << pngAround(iTXt("Vornic-Script", "box", 2))
                                                   << "a text chunk of the PNG file is broken.";
        // One copy lies before the image data and one after it, so the reader has to go on to the
        // end of the file to notice the second.
        QTest::newRow("the script twice")
            << pngAround(iTXt("Vornic-Script", "box"), iTXt("Vornic-Script", "sphere"))
            << "the PNG file carries the text 'Vornic-Script' more than once.";
        // A run of one letter packs into a small chunk, so the bound has to hold for the unpacked
        // size; the chunk's own length would pass.
        QTest::newRow("unpacks past the bound")
            << pngAround(iTXt("Vornic-Script", QByteArray(largest + 1, 'a')))
            << "the text 'Vornic-Script' of the PNG file cannot be unpacked, or is larger than 1 "
               "MiB.";
        // 524289 stored bytes and 524288 unpacked ones make 1048577, one past the bound, though
        // either text alone would fit. The error names the second text, where the sum is exceeded.
        QTest::newRow("two texts past the bound together")
            << pngAround(iTXt("Script-SHA256", QByteArray(largest / 2 + 1, 'a'), 0) +
                         iTXt("Vornic-Script", QByteArray(largest / 2, 'a')))
            << "the text 'Vornic-Script' of the PNG file cannot be unpacked, or is larger than 1 "
               "MiB.";
        QTest::newRow("stored text past the bound")
            << pngAround(iTXt("Vornic-Script", QByteArray(largest + 1, 'a'), 0))
            << "a text of the PNG file is larger than 1 MiB.";
        // The chunk's checksum is computed over the shortened data and matches, so the fault shows
        // only on unpacking. The three missing bytes are part of the stream's closing 4-byte
        // Adler-32 checksum.
        QTest::newRow("a cut zlib stream")
            << pngAround(PngText::chunk("zTXt", QByteArray("Vornic-Script\0\0", 15) +
                                                    packed("box box box").chopped(3)))
            << "the text 'Vornic-Script' of the PNG file cannot be unpacked, or is larger than 1 "
               "MiB.";
        QTest::newRow("no end") << qtPng().chopped(12) << "the PNG file is cut short.";
        // After signature and header come 4 length bytes, 4 type bytes and "Vorn", so the file
        // ends inside the keyword.
        QTest::newRow("cut in a keyword")
            << qtPng().left(33) + PngText::chunk("tEXt", "Vornic").left(12)
            << "the PNG file is cut short.";
        QTest::newRow("not a PNG") << QByteArray("box\n") << "it is not a PNG file.";
    }
    void unsoundTextsAreRefused() {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        const Reading r = read(file);
        QVERIFY(!r.ok);
        // The whole message is compared, so a change of wording in the reader must be repeated in
        // the table.
        QCOMPARE(r.error, error);
    }
};

QTEST_GUILESS_MAIN(TestPngText)
#include "tst_pngtext.moc"
