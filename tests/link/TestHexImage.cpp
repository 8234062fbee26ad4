/*
 * Tests LoadHexImage, which reads a hex-record firmware file into an image of fixed size and
 * reports through a callback taking text and colour. Each test gathers those reports with
 * LoadBytes or LoadRecords and checks them together with the image's bounds, bytes and skip count.
 * The reports come in a fixed order: one line per event (red for errors, green for Eof), then a
 * Bytes summary and an Errors count, both with colour 0.
 */
#include "HexFiles.h"
#include "framework/Colors.h"
#include "framework/KvError.h"
#include "link/EhxFile.h"
#include "link/HexImage.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One published line. The defaulted equality lets gtest compare whole vectors of them, and PrintTo
// makes a failed comparison readable.
struct TLine
{
    QString text;
    uint32_t colour;
    bool operator==(const TLine&) const = default;
};

void PrintTo(const TLine& line, std::ostream* os)
{
    *os << '"' << line.text.toStdString() << "\" " << std::hex << line.colour;
}

struct TLoad
{
    THexImage image;
    std::vector<TLine> lines;
};

// Writes the bytes to a file in a temporary folder, loads it, and records each published line in
// order. The folder is removed on return, after the load has finished.
TLoad LoadBytes(const QByteArray& fileBytes)
{
    QTemporaryDir dir;
    TLoad load;
    LoadHexImage(WriteFile(dir, "fw.ehx", fileBytes), load.image, [&](const QString& text, uint32_t colour) {
        load.lines.push_back({text, colour});
    });
    return load;
}

// Joins the records with CR LF and ends the last one with CR LF as well.
TLoad LoadRecords(const QList<QByteArray>& records)
{
    return LoadBytes(records.join("\r\n") + "\r\n");
}

// The two closing lines of a load: byte count with the address range, then the error count.
std::vector<TLine> Summary(const QString& bytes, int errors)
{
    return {{"Bytes  " + bytes, 0}, {QStringLiteral("Errors %1").arg(errors), 0}};
}

} // namespace

// When nothing is loaded, MinAddr keeps its start value 0x7FFFFFFF, MaxAddr stays 0, and every
// image byte is 0xFF.
TEST(HexImage, OnlyEndOfFile)
{
    const TLoad load = LoadRecords({EofRecord()});
    const std::vector<TLine> expected = {
        {"Eof", clGreen}, {"Bytes  0[7FFFFFFF..FFFFFFFF]", 0}, {"Errors 0", 0}};
    EXPECT_EQ(load.lines, expected);
    EXPECT_EQ(load.image.MinAddr, 0x7FFFFFFFu);
    EXPECT_EQ(load.image.MaxAddr, 0u);
    EXPECT_EQ(load.image.HexImg, QByteArray(kHexImageSize, char(0xFF)));
}

TEST(HexImage, OneDataRecordAtZero)
{
    const TLoad load = LoadRecords({HexRecord(0, 0, "\x01\x02\x03\x04"), EofRecord()});
    EXPECT_EQ(load.lines.back(), (TLine{"Errors 0", 0}));
    EXPECT_EQ(load.lines.at(1), (TLine{"Bytes  4[000000..000003]", 0}));
    EXPECT_EQ(load.image.HexImg.size(), qsizetype(kHexImageSize));
    EXPECT_EQ(load.image.HexImg.left(5), QByteArray("\x01\x02\x03\x04\xFF"));
    EXPECT_EQ(load.image.MinAddr, 0u);
    // MaxAddr is one past the last byte written: four bytes at 0..3 give 4. The Bytes line instead
    // shows the last address, 000003.
    EXPECT_EQ(load.image.MaxAddr, 4u);
}

// Each malformed line is published in red with its text, counted, and the rest still loads.
TEST(HexImage, MalformedLinesAreReportedAndSkipped)
{
    QByteArray badCs = HexRecord(0, 0x20, "\xAA");
    // Flips the last checksum digit, so the record is well formed but fails its checksum.
    badCs.back() = badCs.back() == '0' ? '1' : '0';
    struct Case
    {
        QByteArray line;
        QString message;
    };
    // Records too short to hold their fields fail before any field is read. A type 1 record
    // carrying data and a type 2 record with one data byte fail on their size. Characters that are
    // not hex, a space included, fail on conversion, and the message quotes the two characters
    // read.
    const Case cases[] = {
        {badCs, "HexRecord invalid CS"},
        {":123", "Hexrecord too small"}, // odd number of digits
        {":", "Hexrecord too small"},
        {":00000001", "Hexrecord too small"},
        {":0200000000FE", "HexRecord invalid size"}, // says 2 data bytes, has none
        {HexRecord(1, 0, QByteArray(1, 0)), "Hexrecord 1 invalid size"},
        {HexRecord(2, 0, "\x10"), "Hexrecord 2 invalid size"},
        {":0100100041ZZ", "'$ZZ' is not a valid integer value"},
        {":01 0010 0041AE", "'$ 0' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        // Every case sits between the same two good records, so only the message changes, and both
        // good bytes still land at 0x10 and 0x11.
        const TLoad load = LoadRecords({HexRecord(0, 0x10, "\x41"), c.line, HexRecord(0, 0x11, "\x42")});
        const std::vector<TLine> expected = {
            {c.message, clRed}, Summary("2[000010..000011]", 1).at(0), {"Errors 1", 0}};
        EXPECT_EQ(load.lines, expected) << c.line.toStdString();
        EXPECT_EQ(load.image.HexImg.mid(0x10, 2), "AB");
    }
}

// A segment record's base is multiplied by 16, so base 0x1000 puts offset 0x10 at 0x10010. A later
// base of 0 restores plain offsets, and type 4 and type 5 records move no data.
TEST(HexImage, SegmentBaseMovesDataAndLinearAddressChangesNothing)
{
    const TLoad load = LoadRecords({
        SegmentRecord(0x1000), HexRecord(0, 0x0010, "\x11\x22"),
        HexRecord(4, 0, QByteArray("\x00\x01", 2)), // extended linear address: ignored
        HexRecord(0, 0x0020, "\x33"), SegmentRecord(0), HexRecord(0, 0x0100, "\x44"),
        HexRecord(5, 0, QByteArray("\x00\x00\x00\x00", 4)), // other types: ignored
    });
    EXPECT_EQ(load.image.HexImg.mid(0x10010, 2), "\x11\x22");
    EXPECT_EQ(load.image.HexImg.at(0x10020), '\x33');
    EXPECT_EQ(load.image.HexImg.at(0x0100), '\x44');
    EXPECT_EQ(load.image.HexImg.at(0x0010), char(0xFF));
    // The range runs from the lowest to the highest byte written, 0x100 to 0x10020, despite the
    // gap between them, and the count is just the 4 bytes.
    EXPECT_EQ(load.lines, Summary("4[000100..010020]", 0));
}

TEST(HexImage, HeaderAndOtherLinesAreIgnored)
{
    // Header lines before and after the first record, an empty line, a bare LF and a last line
    // with no line end all load without errors.
    const QByteArray file = "F 1.0\r\nH V4\r\nS desc\r\n|long\r\n" + HexRecord(0, 0, "\x01") +
                            "\r\nF 2.0 after the first record\r\n\r\n" + HexRecord(0, 1, "\x02") + "\n" +
                            EofRecord(); // bare LF and no final line end
    const TLoad load = LoadBytes(file);
    const std::vector<TLine> expected = {
        {"Eof", clGreen}, Summary("2[000000..000001]", 0).at(0), {"Errors 0", 0}};
    EXPECT_EQ(load.lines, expected);
}

TEST(HexImage, DataAtTheEndOfTheImage)
{
    // Ending one byte before the end loads; ending exactly at the end or beyond is dropped.
    const TLoad load = LoadRecords({
        SegmentRecord(0x1000), HexRecord(0, 0xFDFB, "\x01\x02\x03\x04"), // 0x1FDFB..0x1FDFE
        HexRecord(0, 0xFDFC, "\x05\x06\x07\x08"),                        // ends at 0x1FE00
        HexRecord(0, 0xFFF0, "\x09"),                                    // beyond
        SegmentRecord(0xFFFF), HexRecord(0, 0xFFFF, "\x0A"),             // far beyond
    });
    // The dropped records are not dropped silently: one red line counts their bytes.
    std::vector<TLine> expected = {{"Skipped 6 bytes at or past the end of the image (01FE00)", clRed}};
    // The 6 skipped bytes are 4 from the record at 0x1FDFC, 1 at 0x1FFF0 and 1 at 0xFFFF0 +
    // 0xFFFF. The summary covers only the first record.
    for (const TLine& line : Summary("4[01FDFB..01FDFE]", 0))
        expected.push_back(line);
    EXPECT_EQ(load.lines, expected);
    EXPECT_EQ(load.image.Skipped, 6);
    EXPECT_EQ(load.image.MaxAddr, 0x1FDFFu);
    // The image's final byte, at 0x1FDFF, stays 0xFF, so no record may write it.
    EXPECT_EQ(load.image.HexImg.right(5), QByteArray("\x01\x02\x03\x04\xFF"));
}

TEST(HexImage, FileThatCannotBeReadRaisesBeforeAnyLine)
{
    QTemporaryDir dir;
    THexImage image;
    // Gives MaxAddr a value that only a reset clears, so the check below shows the reset happened
    // even though the load raised.
    image.MaxAddr = 77;
    int published = 0;
    const auto count = [&](const QString&, uint32_t) { ++published; };
    EXPECT_THROW(LoadHexImage(dir.filePath("missing.ehx"), image, count), KvError);

    // Larger than any firmware file can be: rejected without reading it whole.
    const QString big = dir.filePath("big.ehx");
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sets the file to one byte over the limit without writing any content.
    ASSERT_TRUE(file.resize(kMaxEhxFileSize + 1));
    file.close();
    EXPECT_THROW(LoadHexImage(big, image, count), KvError);

    EXPECT_EQ(published, 0);
    EXPECT_EQ(image.MaxAddr, 0u); // the image was reset before the file was opened
    EXPECT_EQ(image.HexImg.size(), qsizetype(kHexImageSize));
}

// A damaged file reports a bounded number of lines, however many are bad.
TEST(HexImage, ManyBadLinesArePublishedUpToTheLimit)
{
    // Each ":\n" is a record that is too small. Expected: kMaxPublishedHexErrors red lines, one
    // notice, then the two summary lines, giving kMaxPublishedHexErrors + 3. The final count still
    // covers all the bad lines.
    const TLoad load = LoadBytes(QByteArray(":\n").repeated(kMaxPublishedHexErrors + 500));
    ASSERT_EQ(load.lines.size(), size_t(kMaxPublishedHexErrors + 3));
    EXPECT_EQ(load.lines.at(0), (TLine{"Hexrecord too small", clRed}));
    EXPECT_EQ(load.lines.at(kMaxPublishedHexErrors),
              (TLine{"Further errors are counted but not shown", clRed}));
    EXPECT_EQ(load.lines.back(), (TLine{QStringLiteral("Errors %1").arg(kMaxPublishedHexErrors + 500), 0}));
}

// Binary data and random text never crash the loader; it always ends with its two summary lines
// and publishes each counted error.
TEST(HexImage, RandomInputIsHandled)
{
    // The fixed seed makes any failure repeat on the next run.
    QRandomGenerator rng(99);
    // sizeof counts the terminating zero, which the draw below leaves out, but the embedded \x00
    // is still one of the choices.
    const char alphabet[] = ":0123456789ABCDEFabcdefZ \r\n\x00\xFF";
    for (int round = 0; round < 100; ++round) {
        QByteArray bytes(rng.bounded(0, 4000), '\0');
        // Even rounds use any byte. Odd rounds draw from characters close to valid records, so
        // more inputs get past the first checks.
        const bool binary = round % 2 == 0;
        for (char& c : bytes)
            c = binary ? char(rng.bounded(256)) : alphabet[rng.bounded(int(sizeof alphabet - 1))];
        const TLoad load = LoadBytes(bytes);
        ASSERT_GE(load.lines.size(), 2u);
        EXPECT_TRUE(load.lines.at(load.lines.size() - 2).text.startsWith("Bytes  "));
        const auto red = std::count_if(load.lines.begin(), load.lines.end(),
                                       [](const TLine& l) { return l.colour == clRed; });
        // Each red line must be one counted error, so the final count equals the number of red
        // lines.
        EXPECT_EQ(load.lines.back(), (TLine{QStringLiteral("Errors %1").arg(red), 0}));
        EXPECT_EQ(load.image.HexImg.size(), qsizetype(kHexImageSize));
    }
}
