#pragma once

#include "app/DeviceSession.h"
#include "app/fTerminal.h"
#include "firmware/fDownloader.h"
#include "firmware/fFlashDownloader.h"
#include "keys/fKeysTool.h"

// The program's four windows over one device session, created in their order: the terminal
// window (the main window), the keys tool, the firmware downloader and the flash tool. Members
// are destroyed in reverse order, the session last, so every window saves its settings and the
// monitor thread is stopped before the port it reads is released.
class TToolWindows
{
public:
    explicit TToolWindows(TDeviceSession::TOptions options = {})
        : session(std::move(options)), form22(session), keysTool(session.KeysTool())
    {
        form22.SetToolWindows(&keysTool, &downloader, &flashTool);
    }

    TDeviceSession session;
    TForm22 form22;
    TfrmKeysTool keysTool;
    TfrmDownloader downloader;
    TfrmFlashDownloader flashTool;
};
