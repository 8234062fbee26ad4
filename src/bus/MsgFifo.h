#pragma once

#include "bus/KVMessageRec.h"

#include <cstdint>
#include <mutex>
#include <vector>

// One consumer's queue. Storage grows by 100 records when full and is cut back to 100 as soon as
// the queue has been drained, so a queue that is read regularly stays small.
//
// Lock: `lock` guards Head, Tail and buf. It is always taken after the registry's MsgBufferLock
// when both are held (see uKVMessages.cpp), never the other way round.
class TMsgFifo
{
public:
    static constexpr int32_t kStep = 100;

    TMsgFifo();

    bool Read(TKVMessageRec& MR); // false, MR unchanged, when empty
    void Write(const TKVMessageRec& MR);

    // For inspection: the queue's indices and the length of its storage.
    int32_t Head() const;
    int32_t Tail() const;
    int32_t Capacity() const;

private:
    mutable std::mutex lock;
    int32_t fHead = 0; // next free slot
    int32_t fTail = 0; // oldest unread record
    std::vector<TKVMessageRec> buf;
};
