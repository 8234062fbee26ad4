#pragma once

class QWidget;

// The downloader's upper-left panel of provisioning controls: account fields, "In Use" and
// "Remaining" counters, two update buttons and the LoRa OTAA, LoRa ABP and Sigfox option groups.
// They are laid out and coloured only: nothing reads them and no handler is connected.
QWidget* BuildDownloaderProvisioning(QWidget* parent);
