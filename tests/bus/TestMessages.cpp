/*
 * Tests the message bus. NewMsgBuffer registers a queue with a filter of module ids and returns
 * its handle. PostMsg and PostMsgRec deliver a record to each queue whose filter takes its module
 * id, and ReadMsg takes the oldest record out of one queue. FreeMsgBuffer and FreeMsgBuffers
 * release queues. Handles come from a LastHandle counter in the settings, which the tests read and
 * set through AppIni to choose the next handle.
 */
#include "bus/uKVMessages.h"
#include "framework/AppIni.h"
#include "support/TempProgram.h"

#include <QFile>
#include <gtest/gtest.h>
#include <thread>

namespace {

class Bus : public ::testing::Test
{
protected:
    // Frees every queue after each test, so queues from one test take no records posted in the
    // next.
    void TearDown() override { FreeMsgBuffers(); }

    TempProgram program;
};

// Field order is module id, code, text, colour, data; the defaults let records built here compare
// equal to what PostMsg delivers.
TKVMessageRec Rec(QChar mod, int32_t code, const QString& msg, uint32_t color = clBlack,
                  const QByteArray& data = {})
{
    return TKVMessageRec{mod, code, msg, color, data};
}

// Reads until ReadMsg returns false, which happens once the queue is empty.
std::vector<TKVMessageRec> DrainAll(int32_t handle)
{
    std::vector<TKVMessageRec> out;
    TKVMessageRec mr;
    while (ReadMsg(handle, mr))
        out.push_back(mr);
    return out;
}

QString MsgsOf(const std::vector<TKVMessageRec>& records)
{
    QStringList texts;
    for (const TKVMessageRec& r : records)
        texts << r.Msg;
    return texts.join(',');
}

} // namespace

TEST_F(Bus, FiltersChooseByModuleId)
{
    struct Case
    {
        QString filter;
        QString expected; // the texts that arrive, in order
    };
    // An empty filter takes every module id, including QChar(0). A filter made of the single
    // QChar(0) takes only that id, so it differs from an empty one. A filter of letters takes the
    // ids it contains.
    const Case cases[] = {
        {QString(), QStringLiteral("a,b,zero")},    {QStringLiteral("AB"), QStringLiteral("a,b")},
        {QStringLiteral("B"), QStringLiteral("b")}, {QString(QChar(0)), QStringLiteral("zero")},
        {QStringLiteral("X"), QString()},
    };
    std::vector<int32_t> handles;
    for (const Case& c : cases)
        handles.push_back(NewMsgBuffer(c.filter));

    PostMsg(QLatin1Char('A'), kMsgInfo, QStringLiteral("a"), clBlack);
    PostMsg(QLatin1Char('B'), kMsgInfo, QStringLiteral("b"), clBlack);
    PostMsg(QChar(0), kMsgInfo, QStringLiteral("zero"), clBlack);

    for (size_t i = 0; i < handles.size(); ++i)
        EXPECT_EQ(MsgsOf(DrainAll(handles[i])), cases[i].expected)
            << "filter " << cases[i].filter.toStdString();
}

TEST_F(Bus, RecordArrivesWhole)
{
    const int32_t h = NewMsgBuffer(QString());
    // The length 3 is passed so the QByteArray keeps the bytes after the leading zero byte instead
    // of stopping there.
    const TKVMessageRec sent = Rec(QLatin1Char('B'), kMsgDevEuiSet, QStringLiteral("0011223344556677"),
                                   clGreen, QByteArray("\x00\x01\xff", 3));
    PostMsgRec(sent);
    PostMsg(QLatin1Char('A'), kMsgError, QStringLiteral("fout"), clRed);

    const auto got = DrainAll(h);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], sent);
    EXPECT_EQ(got[1], Rec(QLatin1Char('A'), kMsgError, QStringLiteral("fout"), clRed));
}

TEST_F(Bus, SetMsgFilterReplacesTheFilter)
{
    const int32_t h = NewMsgBuffer(QStringLiteral("A"));
    SetMsgFilter(h, QStringLiteral("B"));
    PostMsg(QLatin1Char('A'), kMsgInfo, QStringLiteral("a"), clBlack);
    PostMsg(QLatin1Char('B'), kMsgInfo, QStringLiteral("b"), clBlack);
    EXPECT_EQ(MsgsOf(DrainAll(h)), QStringLiteral("b"));
}

TEST_F(Bus, UnknownHandleOrEmptyQueueReadsFalseAndLeavesTheRecord)
{
    const int32_t h = NewMsgBuffer(QString());
    // The unknown handle must not reach h, which keeps its empty filter and still takes the record
    // posted below.
    SetMsgFilter(h + 1000, QStringLiteral("Z")); // changes nothing
    const TKVMessageRec before = Rec(QLatin1Char('Q'), 7, QStringLiteral("as it was"), clBlue);
    TKVMessageRec mr = before;
    EXPECT_FALSE(ReadMsg(h, mr));
    EXPECT_FALSE(ReadMsg(h + 1000, mr));
    // A false read leaves every field of mr as it was.
    EXPECT_EQ(mr, before);

    PostMsg(QLatin1Char('A'), kMsgInfo, QStringLiteral("x"), clBlack);
    EXPECT_TRUE(ReadMsg(h, mr));
}

TEST_F(Bus, HandlesCountOnInTheSettings)
{
    struct Case
    {
        const char* stored; // nullptr: no value in the file
        std::vector<int32_t> next;
    };
    // After the largest int32 the counter goes to the smallest, and the handle after that is 1.
    const Case cases[] = {
        {nullptr, {2, 3}},
        {"41", {42, 43}},
        {"2147483647", {-2147483647 - 1, 1}},
    };
    for (const Case& c : cases) {
        AppIni().EraseSection(QStringLiteral("MsgBuffer"));
        if (c.stored)
            AppIni().WriteString(QStringLiteral("MsgBuffer"), QStringLiteral("LastHandle"),
                                 QString::fromLatin1(c.stored));
        for (int32_t expected : c.next) {
            // Each call stores its handle as the new LastHandle, so a stored 41 yields 42 and then
            // 43.
            EXPECT_EQ(NewMsgBuffer(QString()), expected) << (c.stored ? c.stored : "none");
            EXPECT_EQ(AppIni().ReadInteger(QStringLiteral("MsgBuffer"), QStringLiteral("LastHandle"), 0),
                      expected);
        }
    }
}

// The settings file may name a handle this process still has registered (it was replaced, copied
// back, or another program path was set): the counter passes over the handles in use.
TEST_F(Bus, NewQueueNeverTakesARegisteredHandle)
{
    const int32_t first = NewMsgBuffer(QStringLiteral("A"));
    const int32_t second = NewMsgBuffer(QStringLiteral("B"));
    // The counter's next candidates are first and then second, both registered, so both are passed
    // over and third is second + 1.
    AppIni().WriteInteger(QStringLiteral("MsgBuffer"), QStringLiteral("LastHandle"), first - 1);

    const int32_t third = NewMsgBuffer(QString());
    EXPECT_EQ(third, second + 1);
    EXPECT_EQ(AppIni().ReadInteger(QStringLiteral("MsgBuffer"), QStringLiteral("LastHandle"), 0), third);

    // The filter "A" queue and the empty-filter third queue take the record and the "B" queue does
    // not, which shows third is a queue of its own.
    PostMsg(QLatin1Char('A'), kMsgInfo, QStringLiteral("a"), clBlack);
    EXPECT_EQ(MsgsOf(DrainAll(first)), QStringLiteral("a"));
    EXPECT_EQ(MsgsOf(DrainAll(second)), QString());
    EXPECT_EQ(MsgsOf(DrainAll(third)), QStringLiteral("a"));
}

TEST_F(Bus, FreeMsgBufferReleasesOneQueue)
{
    const int32_t gone = NewMsgBuffer(QString());
    const int32_t stays = NewMsgBuffer(QString());
    PostMsg(QLatin1Char('A'), kMsgInfo, QStringLiteral("before"), clBlack);

    FreeMsgBuffer(gone);
    // Freeing an already freed or a never registered handle is a no-op; stays keeps its records
    // and its place on the bus.
    FreeMsgBuffer(gone);         // once gone, the handle is unknown
    FreeMsgBuffer(stays + 1000); // never registered: changes nothing
    PostMsg(QLatin1Char('A'), kMsgInfo, QStringLiteral("after"), clBlack);

    TKVMessageRec mr;
    EXPECT_FALSE(ReadMsg(gone, mr));
    EXPECT_EQ(MsgsOf(DrainAll(stays)), QStringLiteral("before,after"));

    // A freed handle may be handed out again; it starts empty.
    AppIni().WriteInteger(QStringLiteral("MsgBuffer"), QStringLiteral("LastHandle"), gone - 1);
    // With LastHandle at gone - 1 the counter hands out gone again, and the new queue has none of
    // the record posted before the free.
    EXPECT_EQ(NewMsgBuffer(QString()), gone);
    EXPECT_FALSE(ReadMsg(gone, mr));
}

TEST_F(Bus, QueueGrowsByHundredAndShrinksWhenDrained)
{
    // Capacity starts at 100 and grows by 100 when a write finds it full. 100 writes fit, the
    // 101st makes it 200, and 250 writes end at 300.
    TMsgFifo fifo;
    EXPECT_EQ(fifo.Capacity(), 100);
    for (int i = 0; i < 100; ++i)
        fifo.Write(Rec(QLatin1Char('A'), i, QString::number(i)));
    EXPECT_EQ(fifo.Capacity(), 100);
    fifo.Write(Rec(QLatin1Char('A'), 100, QStringLiteral("100")));
    EXPECT_EQ(fifo.Capacity(), 200);

    for (int i = 101; i < 250; ++i)
        fifo.Write(Rec(QLatin1Char('A'), i, QString::number(i)));
    EXPECT_EQ(fifo.Capacity(), 300);
    // Head is 250 after 250 writes with no reads; once the queue is read empty, Head and Tail are
    // 0 and capacity is back to 100.
    EXPECT_EQ(fifo.Head(), 250);

    TKVMessageRec mr;
    for (int i = 0; i < 250; ++i) {
        ASSERT_TRUE(fifo.Read(mr));
        ASSERT_EQ(mr.Code, i); // first in, first out
    }
    EXPECT_EQ(fifo.Head(), 0);
    EXPECT_EQ(fifo.Tail(), 0);
    EXPECT_EQ(fifo.Capacity(), 100);
    EXPECT_FALSE(fifo.Read(mr));
}

// Records from several threads reach every queue that takes them in one and the same order, and
// each sender's records keep their own order.
TEST_F(Bus, OrderIsTheSameInEveryQueueAcrossThreads)
{
    const int32_t all = NewMsgBuffer(QString());
    const int32_t both = NewMsgBuffer(QStringLiteral("BA"));
    const int32_t onlyB = NewMsgBuffer(QStringLiteral("B"));
    // 4 senders post 2000 records each, and sender s uses codes s*2000 up to s*2000+1999. For
    // example, code 4321 divided by 2000 is 2, the sender. Odd senders post with module B, even
    // ones with A.
    constexpr int kSenders = 4;
    constexpr int kEach = 2000;

    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([s] {
            const QChar mod = QLatin1Char(s % 2 ? 'B' : 'A');
            for (int i = 0; i < kEach; ++i)
                PostMsg(mod, s * kEach + i, QString(), clBlack);
        });
    // Drains one queue while the senders run, so growth and shrinking happen under load.
    std::vector<TKVMessageRec> fromAll;
    TKVMessageRec mr;
    // Yields while the queue is momentarily empty and stops only after all 8000 records have been
    // read from the empty-filter queue.
    while (fromAll.size() < size_t(kSenders * kEach)) {
        if (ReadMsg(all, mr))
            fromAll.push_back(mr);
        else
            std::this_thread::yield();
    }
    for (std::thread& t : senders)
        t.join();

    const auto fromBoth = DrainAll(both);
    const auto fromB = DrainAll(onlyB);
    // Filter "BA" takes both module ids, so it must hold the same records as the empty-filter
    // queue, in the same order.
    ASSERT_EQ(fromBoth.size(), fromAll.size());
    EXPECT_EQ(fromBoth, fromAll);

    std::vector<TKVMessageRec> bInAll;
    for (const TKVMessageRec& r : fromAll)
        if (r.ModID == QLatin1Char('B'))
            bInAll.push_back(r);
    EXPECT_EQ(fromB, bInAll);

    // Starting at -1, below every code, each record must carry a higher code than the one before
    // it from the same sender.
    std::vector<int> lastOf(kSenders, -1);
    for (const TKVMessageRec& r : fromAll) {
        const int sender = r.Code / kEach;
        ASSERT_GT(r.Code, lastOf[sender]);
        lastOf[sender] = r.Code;
    }
}

TEST_F(Bus, UnreadRecordsWaitAndFreeReleasesEverything)
{
    const int32_t h = NewMsgBuffer(QString());
    // 1000 unread records push the queue well past its first 100 places; all of them must be kept,
    // in order.
    for (int i = 0; i < 1000; ++i)
        PostMsg(QLatin1Char('A'), i, QString(), clBlack);
    const auto got = DrainAll(h);
    ASSERT_EQ(got.size(), 1000u);
    EXPECT_EQ(got.back().Code, 999);

    PostMsg(QLatin1Char('A'), 1, QString(), clBlack);
    // FreeMsgBuffers drops the queue with its unread record, so h becomes unknown and reads false.
    FreeMsgBuffers();
    TKVMessageRec mr;
    EXPECT_FALSE(ReadMsg(h, mr));
}
