// The terminal window's side of the device's byte stream: the record parser over the stream, the
// two text panes, the value list and its cells, the blobs and their plots, and the key block
// sent back for an entry named "HWID_".
//
// Input: byte 0 and 1 pick the plot size (0..255 each, as a panel may be squeezed to nothing),
// bytes 2 and 3 the FFT and scope scales; the rest is the device's stream.

#include "FuzzEnv.h"
#include "app/TerminalCore.h"
#include "framework/KvError.h"
#include "keys/KeyBlock.h"
#include "shared/KvDefaults.h"

namespace {

// The keys tool's answer built for real: the hardware id's bytes as key data, encrypted under the
// device keys key, with fixed fill so that a run repeats.
class TFuzzKeys : public TKeyBlockSource
{
public:
    bool GetNorvKeys_(const QString& HWID, QByteArray& Buf) override
    {
        if (HWID.startsWith(QChar('!')))
            RaiseError(QStringLiteral("key server down"));
        Buf = BuildKeyBlock(HWID.toLatin1(), QByteArray::fromHex(KvDefaults::DeviceKeysKey),
                            [](QByteArray& bytes) { bytes.fill('\x5A'); });
        FuzzEnv::Require(Buf.size() % 16 == 0 && !Buf.isEmpty(), "key block of whole AES blocks");
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnv::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    TFuzzKeys keys;
    TTerminalCore core;
    core.SetKeySource(&keys);
    core.Plots().blobFFTscale = data[2] == 0 ? 1 : data[2] * 997;
    core.Plots().blobSCPscale = data[3] == 0 ? 1 : data[3] * 991;
    core.ResizePlot(TPlotKind::FFT, data[0], data[1]);
    core.ResizePlot(TPlotKind::Scope, data[1], data[0]);
    core.ResizePlot(TPlotKind::GNSS, data[0], data[0]);
    core.Pane(0).text.SetClientHeight(data[1]);
    core.Events().SetClientHeight(data[0]);

    for (size_t i = 4; i < size; ++i)
        core.ParseByte(data[i]);
    core.Pane(0).text.TrimTo(TTerminalCore::kMaxPaneLines);
    core.Pane(1).text.TrimTo(TTerminalCore::kMaxPaneLines);

    const TValueList& values = core.Values();
    for (int row = 0; row < values.Count(); ++row)
        for (int column = 0; column < 3; ++column)
            FuzzEnv::Require(core.KVListBox1DrawField(row, column).has_value(), "every listed cell drawn");
    FuzzEnv::Require(core.Parser().dErr() >= 0, "error count never negative");
    FuzzEnv::Require(FFTAutoScale(core.Plots().arrays) >= 1 && SCPAutoScale(core.Plots().arrays) >= 1,
                     "auto scales at least 1");
    return 0;
}
