#pragma once

#include "bus/KVMessageRec.h"
#include "bus/MsgFifo.h"

#include <QString>
#include <cstdint>

// The process-wide message bus. Each consumer registers a queue with a filter (a string of module
// ids; empty takes everything) and keeps the handle until it frees the queue when it goes; a record
// published by any thread is copied into every queue whose filter accepts its module id. No
// operation reports an error: an unknown handle reads false and changes nothing, a record no filter
// accepts is dropped.

// Creates and registers a queue; the handle counts on from [MsgBuffer] LastHandle in the settings,
// passing over handles that are still registered (the settings file may have been replaced or
// moved back while queues of this process live).
int32_t NewMsgBuffer(const QString& Filter);

// Releases the queue of that handle and what it still holds, when its consumer goes; an unknown
// handle changes nothing.
void FreeMsgBuffer(int32_t Handle);

void SetMsgFilter(int32_t Handle, const QString& Filter);

// Takes the oldest record of that queue; false (MR unchanged) when it is empty or unknown.
bool ReadMsg(int32_t Handle, TKVMessageRec& MR);

void PostMsg(QChar ModID, int32_t Code, const QString& Msg, uint32_t Color);
void PostMsgRec(const TKVMessageRec& MR);

// At program end: releases every queue and empties the registry.
void FreeMsgBuffers();
