// The language file: the loader's format lines and the translations LFormat formats with them
// (a translation is outside text: its conversions are checked against the arguments), the
// window-text lines and ApplyLanguageFile's splitting (caption and hint, quotes, escapes, combo
// items, header sections), and the file the program rewrites from them.
//
// Input: the file's bytes. The window texts the input holds become the texts of a made-up window,
// whose lines are written and read back: each caption and hint returns exactly. Writing and
// loading a second time changes nothing.

#include "FuzzEnv.h"
#include "framework/AppIni.h"
#include "framework/LFormat.h"
#include "framework/LanguageFile.h"
#include "framework/LanguageList.h"
#include "framework/LanguageText.h"
#include "framework/MessageBoxHook.h"

#include <QHash>
#include <vector>

namespace {

QString g_path;
int g_boxes = 0;

struct TText
{
    QString key, caption, hint;
};

// What ApplyLanguageFile takes from one right-hand side, for every kind of control.
TText Apply(const QString& key, const QString& value)
{
    const TWindowTextParts parts = SplitWindowText(value);
    TText t{key, UnescapeWindowText(parts.caption), UnescapeWindowText(parts.hint)};
    (void)SplitListText(t.caption); // a combo box's items
    for (const QString& piece : DequoteText(value.trimmed()).split(QLatin1Char('~')))
        (void)UnescapeWindowText(piece.trimmed()); // a header's sections
    return t;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnv::Init();
    g_path = FuzzEnv::WriteFile(QStringLiteral("language.txt"), QByteArray());
    AppIni().WriteString(QStringLiteral("Application"), QStringLiteral("LanguageFile"), g_path);
    SetMessageBoxHook([](const QString&, const QString&) { ++g_boxes; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnv::WriteFile(QStringLiteral("language.txt"), FuzzEnv::Bytes(data, size));
    LoadLanguageFile();

    // The input's window texts, as a window of ours holds them after ApplyLanguageFile.
    std::vector<TText> window;
    const QHash<QString, QString> texts = ReadWindowTexts();
    for (auto it = texts.begin(); it != texts.end() && window.size() < 8; ++it) {
        TText t = Apply(it.key(), it.value());
        // Text that is no valid Unicode cannot be written as UTF-8 in the first place.
        if ((t.caption.isEmpty() && t.hint.isEmpty()) || !t.caption.isValidUtf16() || !t.hint.isValidUtf16())
            continue;
        t.key = QStringLiteral("frmFuzz.ctl%1").arg(window.size());
        window.push_back(t);
    }
    SetWindowTextSource([&window] {
        QStringList lines;
        for (const TText& t : window)
            lines.append(WindowTextLine(t.key, t.caption, t.hint));
        return lines;
    });

    // The program's formats through the file's translations; a format of ours that the file
    // lacks makes LFormat rewrite the file.
    const int boxesBefore = g_boxes;
    const QString a = LFormat("Connected to Com%d at %d bd", 3, 115200);
    const QString b = LFormat("Sending keys for HWID = %s", QStringLiteral("0123456789ABCDEF"));
    const QString c = LFormat("Vbat %.2f V, %u%% of %x", 3.61, 87u, -1);
    const QString d = LFormat("Fuzz %s", QStringLiteral("new"));
    for (const QString* r : {&a, &b, &c, &d})
        FuzzEnv::Require(r->size() <= 4 * 1000 + static_cast<qsizetype>(size) + 64, "a bounded result");
    FuzzEnv::Require(g_boxes - boxesBefore <= 4, "at most one box per call");

    // Written and read back: every window text returns exactly.
    WriteLanguageFile();
    const QHash<QString, QString> back = ReadWindowTexts();
    for (const TText& t : window) {
        const auto found = back.find(t.key);
        FuzzEnv::Require(found != back.end(), "every window text is written");
        const TText read = Apply(t.key, found.value());
        if (read.caption != t.caption || read.hint != t.hint) {
            std::fprintf(stderr, "caption '%s' hint '%s' read back as '%s' '%s'\n", qPrintable(t.caption),
                         qPrintable(t.hint), qPrintable(read.caption), qPrintable(read.hint));
            FuzzEnv::Require(false, "a window text reads back as written");
        }
    }
    // The format lines settle after one write and load.
    LoadLanguageFile();
    const QStringList once = TLanguageList::Instance().Lines();
    WriteLanguageFile();
    LoadLanguageFile();
    FuzzEnv::Require(TLanguageList::Instance().Lines() == once, "a second write and load changes nothing");
    SetWindowTextSource({});
    return 0;
}
