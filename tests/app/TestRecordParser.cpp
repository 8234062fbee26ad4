/*
 * Tests that feed byte streams to TRecordParser and compare the events it reports to a TRecordLog.
 * Events are entries, checksum errors with a running count, monitor and terminal characters, and
 * blobs with good or bad checks. The state left at the end of input shows where an unfinished
 * record stopped, and the parser must keep that state across Parse calls. A length limit keeps a
 * broken record from growing without bound.
 */
#include "RecordLog.h"
#include "app/RecordParser.h"

#include <gtest/gtest.h>

namespace {

// endState defaults to 0, the state expected when input ends between records.
struct ParseCase
{
    const char* what;
    QByteArray input;
    QStringList events;
    int32_t endState = 0;
};

// Each call builds a fresh log and parser, so the checksum error count starts again at 1. The end
// state is reported only when a pointer is given.
QStringList Parse(const QByteArray& input, int32_t* endState = nullptr)
{
    TRecordLog log;
    TRecordParser parser(log);
    parser.Parse(input);
    if (endState)
        *endState = parser.dstate();
    return log.events;
}

} // namespace

// The checksum must be exactly two hex digits in either case, and anything else is counted as
// csErr. A tilde not followed by '|' is dropped along with the next byte. Bytes with bit 7 set
// come out as terminal text with that bit cleared: 0xC1 gives 'A' and 0xFE gives '~'. 0x7F stays
// monitor text.
TEST(RecordParser, StateTableCases)
{
    const ParseCase cases[] = {
        {"entry T", "~|T=21|15|", {"rec T=21"}},
        {"entry Vbat", "~|Vbat=3.61|B3|", {"rec Vbat=3.61"}},
        {"lower-case checksum digits", "~|Vbat=3.61|b3|", {"rec Vbat=3.61"}},
        {"wrong checksum", "~|T=21|16|", {"csErr 1"}},
        {"three-character checksum", "~|T=21|015|", {"csErr 1"}},
        {"one-character checksum", "~|T=21|5|", {"csErr 1"}},
        {"checksum that is not hex", "~|T=21|1G|", {"csErr 1"}},
        {"empty name", "~|=5|93|", {"rec =5"}},
        {"empty value", EntryBytes("X", ""), {"rec X="}},
        {"'=' in a value", EntryBytes("cfg", "a=b"), {"rec cfg=a=b"}},
        {"count runs on", "~|T=21|16|~|T=21|00|", {"csErr 1", "csErr 2"}},
        {"tilde and next byte dropped", "~xok", {"mon:o", "mon:k"}},
        {"second tilde dropped with the first", "~~|A", {"mon:|", "mon:A"}},
        {"monitor and terminal characters", "A\xC1", {"mon:A", "term:A"}},
        {"$FE is a terminal tilde",
         "\xFE|T=21|15|",
         {"term:~", "mon:|", "mon:T", "mon:=", "mon:2", "mon:1", "mon:|", "mon:1", "mon:5", "mon:|"}},
        {"$7F is monitor text", "\x7F", {"mon:\x7F"}},
        {"any byte inside an entry",
         EntryBytes("n\xE9", "\x0D\x80"),
         {QString::fromLatin1("rec n\xE9=\x0D\x80")}},
        {"text around a record", "a" + EntryBytes("T", "1") + "b", {"mon:a", "rec T=1", "mon:b"}},
        {"blob example", QByteArray("\x7E\x26\x05\x00\x02\x0A\x14\xCA\x7C", 9), {"blob 5 2 0a14"}},
        {"blob with bad checksum",
         QByteArray("\x7E\x26\x05\x00\x02\x0A\x14\xCB\x7C", 9),
         {"blob-bad 5 2", "mon:|"}},
        {"blob with bad end byte", QByteArray("\x7E\x26\x05\x00\x02\x0A\x14\xCA\x7D", 9), {"blob-bad 5 2"}},
        {"blob of size 0 completes at once", QByteArray("\x7E\x26\x05\x00\x00\xAA\x7C", 7), {"blob 5 0 "}},
        {"blob bytes look like records",
         BlobBytes(9, "~|T=21|15|"),
         {"blob 9 10 " + QString::fromLatin1(QByteArray("~|T=21|15|").toHex())}},
        {"unfinished entry keeps its bytes", "~|T=21|15", {}, 4},
        {"no '=' keeps taking the name", "~|T21|15|abc", {}, 2},
        {"unfinished blob", QByteArray("\x7E\x26\x01\x00\x04\x01", 6), {}, 13},
    };
    for (const ParseCase& c : cases) {
        // Starts at -1 so that a parser that never reports its state fails the check.
        int32_t endState = -1;
        EXPECT_EQ(Parse(c.input, &endState), c.events) << c.what;
        EXPECT_EQ(endState, c.endState) << c.what;
    }
}

TEST(RecordParser, RecordsArriveInPieces)
{
    const QByteArray stream =
        "x" + EntryBytes("Vbat", "3.61") + BlobBytes(3, QByteArray("\xFF\xFF\x00\x80", 4)) + "\r";
    const QStringList whole = Parse(stream);
    ASSERT_EQ(whole, QStringList({"mon:x", "rec Vbat=3.61", "blob 3 4 ffff0080", "mon:\r"}));
    // Every cut point splits the stream into two Parse calls, and the events must equal those of
    // the whole stream. This includes cuts inside the entry and inside the blob.
    for (qsizetype cut = 1; cut < stream.size(); ++cut) {
        TRecordLog log;
        TRecordParser parser(log);
        parser.Parse(stream.left(cut));
        parser.Parse(stream.mid(cut));
        EXPECT_EQ(log.events, whole) << "cut at " << cut;
    }
}

// A lost "=" or "|" must not let one record swallow the stream and grow without bound.
TEST(RecordParser, OverlongFieldsEndTheRecordRejected)
{
    // A field of exactly kMaxEntryField bytes is still accepted. One byte more ends the record as
    // a checksum error, and the byte after it is read as monitor text from state 0.
    const QByteArray limit(TRecordParser::kMaxEntryField, 'a');
    EXPECT_EQ(Parse(EntryBytes(limit, "1")), QStringList({"rec " + QString(limit) + "=1"}));
    EXPECT_EQ(Parse(EntryBytes("n", limit)), QStringList({"rec n=" + QString(limit)}));

    const struct
    {
        const char* what;
        QByteArray input;
    } runaways[] = {
        {"name", "~|" + limit + "aZ"},
        {"value", "~|n=" + limit + "aZ"},
        {"checksum field", "~|n=v|" + limit + "aZ"},
    };
    for (const auto& r : runaways) {
        int32_t endState = -1;
        EXPECT_EQ(Parse(r.input, &endState), QStringList({"csErr 1", "mon:Z"})) << r.what;
        EXPECT_EQ(endState, 0) << r.what;
    }
}
