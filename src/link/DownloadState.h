#pragma once

#include "link/HexImage.h"

#include <QString>

// The monitor thread's download: the request a window makes, the request the thread took over,
// and the running download with its image. Guarded by the monitor's state lock.
struct TDownloadState
{
    QString DLFN;              // file requested by a window
    bool DLReq = false;        // request set by a window
    QString fDLFN;             // file taken over by the thread
    bool fDLReq = false;       // request taken over by the thread
    bool DownloadReq = false;  // running: each Ready is answered with the next block
    uint32_t DownloadAddr = 0; // image address of the next block
    THexImage Image;           // HexImg, MinAddr, MaxAddr
};
