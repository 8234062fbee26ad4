#include "framework/LFormat.h"

#include "framework/FormatText.h"
#include "framework/KvError.h"
#include "framework/LanguageFile.h"
#include "framework/LanguageList.h"
#include "framework/MessageBoxHook.h"
#include "framework/PostCall.h"

#include <QCoreApplication>
#include <QThread>

namespace {

void WriteWhenDirty()
{
    if (!TLanguageList::Instance().Dirty())
        return;
    if (LanguageFileName().isEmpty()) {
        TLanguageList::Instance().SetDirty(false); // no file: nothing to write; the list keeps the line
        return;
    }
    try {
        WriteLanguageFile();
    } catch (const KvError& e) {
        TLanguageList::Instance().SetDirty(false); // one box per new format string, not one per call
        ShowMessageBox(QStringLiteral("Fout bij schrijven Languagefile"), e.message());
    }
}

} // namespace

QString LFormatArgs(const QString& fmt, const std::vector<TFormatArg>& args)
{
    const QString format = TLanguageList::Instance().Translate(fmt);
    QString result;
    try {
        result = FormatText(format, args);
    } catch (const KvError& e) {
        ShowMessageBox(QStringLiteral("Fout bij stringformat"),
                       e.message() + QStringLiteral("\r\n") + format);
    }
    if (TLanguageList::Instance().Dirty()) {
        // The file holds the window texts, which only the window thread may read.
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread())
            PostCall(app, [] { WriteWhenDirty(); });
        else
            WriteWhenDirty();
    }
    return result;
}
