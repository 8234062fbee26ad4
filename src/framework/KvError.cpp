#include "KvError.h"

void RaiseError(const QString& msg)
{
    throw KvError(msg);
}
