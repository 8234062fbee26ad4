#include "bus/uKVMessages.h"

#include "framework/AppIni.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

// Locks of the bus, in the only order they are ever nested:
//   1. MsgBufferLock - the registry (its entries and their filters); held for a whole fan-out,
//      so records from different threads reach every queue in the same relative order.
//   2. TMsgFifo::lock - one queue's storage, taken inside MsgBufferLock.
// HandleLock serialises NewMsgBuffer (the settings counter and the check that a handle is free);
// it is taken before MsgBufferLock and never inside it.

namespace {

struct TBufferRec
{
    std::unique_ptr<TMsgFifo> MsgFifo; // owned by the registry
    int32_t handle = 0;
    QString Filter;
};

std::mutex MsgBufferLock;
std::vector<TBufferRec> MsgBuffers; // registration order
std::mutex HandleLock;

const QString kSection = QStringLiteral("MsgBuffer");
const QString kLastHandle = QStringLiteral("LastHandle");

// Caller holds MsgBufferLock.
TBufferRec* Find(int32_t Handle)
{
    for (TBufferRec& entry : MsgBuffers)
        if (entry.handle == Handle)
            return &entry;
    return nullptr;
}

bool Accepts(const QString& Filter, QChar ModID)
{
    return Filter.isEmpty() || Filter.contains(ModID);
}

// Handles keep counting across runs; the counter wraps from the largest 32-bit value to its
// negative and from there back to 1.
int32_t HandleAfter(int32_t last)
{
    return static_cast<int32_t>((static_cast<uint32_t>(last) & 0x7FFFFFFFu) + 1u);
}

} // namespace

int32_t NewMsgBuffer(const QString& Filter)
{
    std::lock_guard counter(HandleLock);
    int32_t handle = HandleAfter(AppIni().ReadInteger(kSection, kLastHandle, 1));
    {
        std::lock_guard guard(MsgBufferLock);
        // Fewer queues than handles exist, so a free one comes.
        while (Find(handle))
            handle = HandleAfter(handle);
        MsgBuffers.push_back(TBufferRec{std::make_unique<TMsgFifo>(), handle, Filter});
    }
    AppIni().WriteInteger(kSection, kLastHandle, handle);
    return handle;
}

void FreeMsgBuffer(int32_t Handle)
{
    std::unique_ptr<TMsgFifo> released; // destroyed after the lock is let go
    std::lock_guard guard(MsgBufferLock);
    const auto entry = std::find_if(MsgBuffers.begin(), MsgBuffers.end(),
                                    [Handle](const TBufferRec& e) { return e.handle == Handle; });
    if (entry == MsgBuffers.end())
        return;
    released = std::move(entry->MsgFifo);
    MsgBuffers.erase(entry);
}

void SetMsgFilter(int32_t Handle, const QString& Filter)
{
    std::lock_guard guard(MsgBufferLock);
    if (TBufferRec* entry = Find(Handle))
        entry->Filter = Filter;
}

bool ReadMsg(int32_t Handle, TKVMessageRec& MR)
{
    std::lock_guard guard(MsgBufferLock);
    TBufferRec* entry = Find(Handle);
    return entry && entry->MsgFifo->Read(MR);
}

void PostMsg(QChar ModID, int32_t Code, const QString& Msg, uint32_t Color)
{
    PostMsgRec(TKVMessageRec{ModID, Code, Msg, Color, TMsgData()});
}

void PostMsgRec(const TKVMessageRec& MR)
{
    std::lock_guard guard(MsgBufferLock);
    for (TBufferRec& entry : MsgBuffers)
        if (Accepts(entry.Filter, MR.ModID))
            entry.MsgFifo->Write(MR);
}

void FreeMsgBuffers()
{
    std::lock_guard guard(MsgBufferLock);
    MsgBuffers.clear();
}
