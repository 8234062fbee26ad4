/*
 * A queue on a vector with two indices under one mutex: Write stores at fHead and grows the
 * storage by kStep when it is full, Read moves out the record at fTail. Once drained, both indices
 * go back to 0 and the storage shrinks to kStep.
 */
#include "bus/MsgFifo.h"

TMsgFifo::TMsgFifo() : buf(kStep) {}

bool TMsgFifo::Read(TKVMessageRec& MR)
{
    std::lock_guard guard(lock);
    if (fTail >= fHead)
        return false;
    MR = std::move(buf[fTail]);
    // Resetting the moved-from slot releases its strings and payload at once, not when the slot is
    // next written.
    buf[fTail] = TKVMessageRec();
    ++fTail;
    // Example: 250 writes grow the storage to 300; reading the 250th record brings it back to 100.
    if (fTail == fHead) {
        fHead = 0;
        fTail = 0;
        buf.resize(kStep);
        buf.shrink_to_fit();
    }
    return true;
}

void TMsgFifo::Write(const TKVMessageRec& MR)
{
    std::lock_guard guard(lock);
    if (static_cast<int32_t>(buf.size()) == fHead)
        buf.resize(fHead + kStep);
    buf[fHead] = MR;
    ++fHead;
}

int32_t TMsgFifo::Head() const
{
    std::lock_guard guard(lock);
    return fHead;
}

int32_t TMsgFifo::Tail() const
{
    std::lock_guard guard(lock);
    return fTail;
}

int32_t TMsgFifo::Capacity() const
{
    std::lock_guard guard(lock);
    return static_cast<int32_t>(buf.size());
}
