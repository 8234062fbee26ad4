/*
 * Throws a KvError holding msg, so this function never returns.
 */
#include "framework/KvError.h"

void RaiseError(const QString& msg)
{
    throw KvError(msg);
}
