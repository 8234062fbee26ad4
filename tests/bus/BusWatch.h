#pragma once

#include "bus/uKVMessages.h"
#include "support/Wait.h"

#include <functional>
#include <ostream>
#include <vector>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// A queue on the bus that takes every record, for tests that look at what was published.
class TBusWatch
{
public:
    explicit TBusWatch(const QString& filter = QString()) : fHandle(NewMsgBuffer(filter)) {}
    ~TBusWatch() { FreeMsgBuffer(fHandle); }
    TBusWatch(const TBusWatch&) = delete;
    TBusWatch& operator=(const TBusWatch&) = delete;

    int32_t Handle() const { return fHandle; }

    // Moves what arrived into Records() and returns it.
    const std::vector<TKVMessageRec>& Drain()
    {
        TKVMessageRec mr;
        while (ReadMsg(fHandle, mr))
            fRecords.push_back(mr);
        return fRecords;
    }
    const std::vector<TKVMessageRec>& Records() const { return fRecords; }

    // Drains until pred holds for the records, or timeoutMs passes; the application's events are
    // processed meanwhile.
    bool WaitUntil(const std::function<bool(const std::vector<TKVMessageRec>&)>& pred, int timeoutMs = 5000)
    {
        return ::WaitUntil([&] { return pred(Drain()); }, timeoutMs);
    }

    bool WaitForText(const QString& text, int timeoutMs = 5000)
    {
        return WaitUntil([&](const auto& records) { return Count(records, text) > 0; }, timeoutMs);
    }

    static int Count(const std::vector<TKVMessageRec>& records, const QString& text)
    {
        int n = 0;
        for (const TKVMessageRec& r : records)
            n += r.Msg == text ? 1 : 0;
        return n;
    }

private:
    int32_t fHandle;
    std::vector<TKVMessageRec> fRecords;
};
