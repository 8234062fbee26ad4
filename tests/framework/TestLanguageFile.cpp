/*
 * Tests how LoadLanguageFile, LFormat and the language list translate strings and write new ones
 * back to the file named under Application/LanguageFile. The fixture records message boxes through
 * SetMessageBoxHook instead of showing them. It supplies window texts from a fixed list and notes
 * which thread asked for them. It releases the language file both before and after each test, so
 * no loaded file carries over.
 */
#include "framework/AppIni.h"
#include "framework/LFormat.h"
#include "framework/LanguageFile.h"
#include "framework/LanguageList.h"
#include "framework/MessageBoxHook.h"
#include "support/TempProgram.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// A program folder with a language file (empty unless given), boxes recorded, and window texts
// from a table instead of windows.
class LanguageFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops any language file a previous test left loaded.
        ReleaseLanguageFile();
        SetMessageBoxHook(
            [this](const QString& title, const QString& text) { boxes << title + ": " + text; });
        // Each call records its thread, so a test can check where window texts were fetched.
        SetWindowTextSource([this] {
            sourceThreads.append(QThread::currentThread());
            return windowLines;
        });
    }
    void TearDown() override
    {
        SetWindowTextSource(nullptr);
        SetMessageBoxHook(nullptr);
        ReleaseLanguageFile();
    }

    // Writes the content (empty by default) to Dutch.lng, points the settings at it and loads it.
    // Returns the path for later reads.
    QString UseLanguageFile(const QByteArray& content = QByteArray())
    {
        const QString path = program.Path("Dutch.lng");
        EXPECT_TRUE(WriteBytes(path, content));
        AppIni().WriteString("Application", "LanguageFile", path);
        LoadLanguageFile();
        return path;
    }

    TempProgram program;
    QStringList boxes;
    // Window texts as the source hands them over: control name, then caption and hint in quotes,
    // with the percent sign already escaped as %25.
    QStringList windowLines{"frmKeysTool.btnUpdate=\"Update\"|\"\"", "Form22.lbl50=\"50%25\"|\"\""};
    QList<QThread*> sourceThreads;
};

} // namespace

TEST_F(LanguageFileTest, FirstFormatWritesTheFileAndATranslationIsUsedOnTheNextRun)
{
    const QString path = UseLanguageFile();
    // An unknown string comes back unchanged and is added to the file.
    EXPECT_EQ(LFormat("Not connected"), "Not connected");

    const QByteArray written = ReadBytes(path);
    const QStringList lines = QString::fromUtf8(written).split("\r\n");
    // Splitting gives four parts: three lines plus the empty text after the last CR LF. The quoted
    // format string comes first, then the window texts in name order.
    ASSERT_EQ(lines.size(), 4) << written.constData(); // three lines, each ended by CR LF
    EXPECT_TRUE(lines[0].startsWith("\"Not connected\"") && lines[0].endsWith(" | \"Not connected\""))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("Form22.lbl50") && lines[1].contains("\"50%25\""))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("frmKeysTool.btnUpdate")) << lines[2].toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();

    // The translator edits the right-hand side; the next run reads it.
    QByteArray edited = written;
    edited.replace(" | \"Not connected\"", " | \"Niet verbonden\"");
    ASSERT_TRUE(WriteBytes(path, edited));
    ReleaseLanguageFile();
    LoadLanguageFile();
    EXPECT_EQ(LFormat("Not connected"), "Niet verbonden");
    // Finding a known string does not cause a rewrite, so the bytes are unchanged.
    EXPECT_EQ(ReadBytes(path), edited); // known: not written again
}

TEST_F(LanguageFileTest, HostileTranslationsGiveTheBoxAndAnEmptyResult)
{
    const char* fmt = "Connected to Com%d at %d bd";
    // Every translation mismatches the two int arguments or asks for an unsafe conversion, and
    // each must be refused.
    const QList<QByteArray> translations = {
        "\"Verbonden met %s\"",        // wrong kind
        "\"Verbonden met Com%d\"",     // a conversion missing
        "\"Com%d %d bd %d\"",          // one too many
        "\"Com%n %n\"",                // the write conversion
        "\"Com%999999999d at %d bd\"", // absurd width
        "\"Com%d at %.99999999f bd\"", // absurd precision, wrong kind
        "\"Com%p at %d\"",             // a pointer
        "\"Com%*d\"",                  // width from the arguments
        "\"Verbonden\"",               // no conversions at all
        "\"Com%d at %d bd%\"",         // a lone percent
    };
    for (const QByteArray& translation : translations) {
        boxes.clear();
        // Each pass loads a fresh one-line file that maps fmt to the translation.
        UseLanguageFile("\"" + QByteArray(fmt) + "\" | " + translation + "\r\n");
        EXPECT_EQ(LFormat(fmt, 3, 115200), "") << translation.constData();
        ASSERT_EQ(boxes.size(), 1) << translation.constData();
        // The box text ends with a CR LF and then the bad translation without its surrounding
        // quotes.
        EXPECT_TRUE(boxes[0].startsWith("Fout bij stringformat: ")) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].endsWith("\r\n" + QString::fromUtf8(translation.mid(1, translation.size() - 2))))
            << boxes[0].toStdString();
    }
}

TEST_F(LanguageFileTest, BarAndEqualsInAFormatStringDoNotSurviveTheFile)
{
    const QString path = UseLanguageFile();
    // Both strings format correctly on first use. Only the entries written for them are broken.
    EXPECT_EQ(LFormat("a|b %d", 1), "a|b 1");
    EXPECT_EQ(LFormat("x=%d", 2), "x=2");
    ReleaseLanguageFile();
    LoadLanguageFile();
    // The lines were split at those characters: the strings are not found and stand for themselves.
    EXPECT_EQ(LFormat("a|b %d", 1), "a|b 1");
    EXPECT_EQ(LFormat("x=%d", 2), "x=2");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    // An entry starting with a quote and a was still written.
    EXPECT_TRUE(ReadText(path).contains("\"a"));
}

TEST_F(LanguageFileTest, QuotesInAFormatStringSurvive)
{
    UseLanguageFile();
    EXPECT_EQ(LFormat("say \"%s\"", "hi"), "say \"hi\"");
    ReleaseLanguageFile();
    LoadLanguageFile();
    // Quotes stored in the file read back as the same string after a reload.
    EXPECT_EQ(LFormat("say \"%s\"", "hi"), "say \"hi\"");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(LanguageFileTest, NoFileMeansNoTranslationAndNoWriting)
{
    AppIni().WriteString("Application", "LanguageFile", program.Path("missing.lng"));
    LoadLanguageFile();
    EXPECT_EQ(LFormat("Connected to Com%d at %d bd", 3, 115200), "Connected to Com3 at 115200 bd");
    EXPECT_FALSE(QFile::exists(program.Path("missing.lng")));
    // No file means nothing is marked dirty and the window texts are never fetched.
    EXPECT_FALSE(TLanguageList::Instance().Dirty());
    EXPECT_TRUE(sourceThreads.isEmpty());
}

TEST_F(LanguageFileTest, AFileFromTheWindowsProgramReads)
{
    // Windows-1252 bytes, two blanks before the bar, and a window line with three parts.
    UseLanguageFile("\"Not connected\"  | \"Niet verbonden \xe9\xe9n\"\r\nForm22.lbl |\"x\" | \"\"\r\n");
    EXPECT_EQ(LFormat("Not connected"), QString::fromUtf8("Niet verbonden \xc3\xa9\xc3\xa9n"));
}

TEST_F(LanguageFileTest, AWorkerThreadsNewFormatIsWrittenOnTheWindowThread)
{
    const QString path = UseLanguageFile();
    QString result;
    // LFormat on a worker thread returns the formatted text at once.
    std::thread worker([&] { result = LFormat("Fout in Thread %s", "T1"); });
    worker.join();
    EXPECT_EQ(result, "Fout in Thread T1");
    // The file is written later, so the test polls for up to 5000 ms.
    EXPECT_TRUE(WaitUntil([&] { return ReadText(path).contains("\"Fout in Thread %s\""); }, 5000));
    ASSERT_EQ(sourceThreads.size(), 1);
    // Window texts were fetched exactly once, on the test's own thread, not on the worker.
    EXPECT_EQ(sourceThreads[0], QThread::currentThread());
}

TEST_F(LanguageFileTest, AFileThatCannotBeRewrittenGivesItsBoxOnce)
{
    // An existing file whose folder takes no new files (not even root can add one in /proc).
    AppIni().WriteString("Application", "LanguageFile", "/proc/self/comm");
    LoadLanguageFile();
    // Two new strings give two chances to rewrite the file, but only one box is shown.
    EXPECT_EQ(LFormat("Connected to Com%d at %d bd", 3, 9600), "Connected to Com3 at 9600 bd");
    EXPECT_EQ(LFormat("Connected to Com%d at %d bd", 4, 9600), "Connected to Com4 at 9600 bd");
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes[0].startsWith("Fout bij schrijven Languagefile: ")) << boxes[0].toStdString();
}
