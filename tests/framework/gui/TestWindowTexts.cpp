/*
 * Checks how window texts reach the language file and come back. With an empty file installed,
 * loading it writes one line for each captioned control of every live window, keyed
 * window.control, with the caption and hint quoted and escaped. A file written beforehand is
 * applied when the form is first shown, and ApplyLanguageFile applies it again on demand. The
 * fixture points the application settings at the file, and TTextsForm supplies one control of each
 * kind the file holds.
 */
#include "FormFixture.h"
#include "framework/AppIni.h"
#include "framework/LFormat.h"
#include "framework/LanguageFile.h"
#include "framework/gui/AccessibleNames.h"
#include "framework/gui/LanguageApply.h"
#include "support/TestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A window with a control of every kind the language file holds.
class TTextsForm : public TKVForm
{
public:
    // Controls get the names the file uses as keys. edNoHint and lblEmpty carry no caption and no
    // hint, so they must stay out of the file. The baud combo selects index 1 so a test can check
    // that translating keeps the selection.
    explicit TTextsForm(const QString& name) : TKVForm(name)
    {
        auto* body = new QWidget(this);
        setCentralWidget(body);
        auto* layout = new QVBoxLayout(body);
        auto add = [layout](auto* w, const char* n) { return AddControl(layout, w, n); };
        label = add(new QLabel("50%"), "lblPercent");
        check = add(new QCheckBox("Time"), "cbTime");
        check->setToolTip("Time stamps | in front");
        button = add(new QPushButton("Update"), "btnUpdate");
        tabs = add(new QTabWidget, "PageControl1");
        tabs->addTab(NameControl(new QWidget, "TabSheet1"), "Files");
        edit = add(new QLineEdit, "edUser");
        edit->setToolTip("Login name");
        bare = add(new QLineEdit, "edNoHint");
        combo = add(new QComboBox, "cbBaud");
        combo->addItems({"9600", "115200"});
        combo->setCurrentIndex(1);
        history = add(new QComboBox, "cbHistory");
        history->setEditable(true);
        history->addItems({"/data/a/", "/data/b/"});
        // A header view's labels live in its model, which the form owns; HeaderText reads them
        // back from there.
        auto* model = new QStandardItemModel(0, 3, this);
        model->setHorizontalHeaderLabels({"Name", "Value", "Age"});
        header = add(new QHeaderView(Qt::Horizontal), "hcValues");
        header->setModel(model);
        add(new QLabel, "lblEmpty"); // nothing to translate
    }

    // Public so tests can read the translated texts straight from the controls.
    QLabel* label;
    QCheckBox* check;
    QPushButton* button;
    QTabWidget* tabs;
    QLineEdit* edit;
    QLineEdit* bare;
    QComboBox* combo;
    QComboBox* history;
    QHeaderView* header;
};

class WindowTextsTest : public FormTest
{
protected:
    // Each test starts from an empty language file recorded under Application/LanguageFile. The
    // first load therefore has nothing to apply and writes the window texts out.
    WindowTextsTest()
    {
        ReleaseLanguageFile();
        InstallLanguageWindowTexts();
        path = program.Path("Dutch.lng");
        WriteBytes(path, QByteArray());
        AppIni().WriteString("Application", "LanguageFile", path);
    }
    ~WindowTextsTest() override
    {
        // Clearing the text source and the loaded file keeps both from carrying over into the next
        // test.
        SetWindowTextSource(nullptr);
        ReleaseLanguageFile();
    }

    QString path;
};

QString HeaderText(const QHeaderView* header, int section)
{
    return header->model()->headerData(section, Qt::Horizontal).toString();
}

} // namespace

TEST_F(WindowTextsTest, TheFirstFormatWritesEveryCaptionedControlOfEveryWindow)
{
    Make<TTextsForm>(QStringLiteral("Form22"));
    Make<TTextsForm>(QStringLiteral("frmKeysTool"));
    LoadLanguageFile();
    EXPECT_EQ(LFormat("Not connected"), "Not connected");

    const QString text = ReadText(path);
    for (const char* window : {"Form22", "frmKeysTool"}) {
        const QString w = QString::fromLatin1(window);
        // The caption 50% is written as 50%25 and the empty hint as "". The key is padded with
        // spaces and the line ends in CRLF.
        EXPECT_TRUE(
            text.contains(QRegularExpression("\r\n" + w + "\\.lblPercent +\\|\"50%25\" +\\| \"\"\r\n")));
        for (const QString& line : {w + ".lblPercent", w + ".cbTime", w + ".btnUpdate", w + ".TabSheet1",
                                    w + ".edUser", w + ".cbBaud", w + ".hcValues"})
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
        // A control with no text and no tooltip gets no line.
        EXPECT_FALSE(text.contains(w + ".edNoHint"));
        EXPECT_FALSE(text.contains(w + ".lblEmpty"));
    }
    // A '|' inside a hint is written as %7C, since '|' separates the fields.
    EXPECT_TRUE(text.contains("\"Time stamps %7C in front\""));
    // Combo box items and header labels are joined into one field, each item followed by '~'.
    EXPECT_TRUE(text.contains("\"9600~115200~\""));
    EXPECT_TRUE(text.contains("\"Name~Value~Age~\""));
    // The LFormat entry has no window prefix. Because the file is sorted, its leading quote comes
    // before the letters of the window keys. Until it is translated, the entry maps the text to
    // itself.
    EXPECT_TRUE(text.startsWith("\"Not connected\"")); // sorted: '"' before letters
    EXPECT_TRUE(text.contains(" | \"Not connected\"\r\n"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(WindowTextsTest, TheMainWindowsFirstShowAppliesTheTranslations)
{
    // The btnUpdate line has no quoted hint and the edUser line an empty caption; each still
    // applies the part it gives.
    WriteBytes(path, "Form22.lblPercent    |\"50%25 klaar\" | \"\"\r\n"
                     "Form22.cbTime        |\"Tijd\"        | \"Tijd%7Cstempel\"\r\n"
                     "Form22.btnUpdate     |\"Bijwerken\"   | \r\n"
                     "Form22.TabSheet1     |\"Bestanden\"   | \"Map\"\r\n"
                     "Form22.edUser        |\"\"            | \"Gebruiker\"\r\n"
                     "Form22.cbBaud        |\"laag~hoog~\"  | \"\"\r\n"
                     "Form22.cbHistory     |\"\"            | \"Eerder\"\r\n"
                     "Form22.hcValues      |\"Naam~Waarde~Leeftijd%25~\" | \"\"\r\n"
                     "\"Not connected\"  | \"Niet verbonden\"\r\n");
    auto* form = Make<TTextsForm>(QStringLiteral("Form22"));
    form->show();
    // %25 is decoded once, so 50%25 klaar shows as 50% klaar.
    EXPECT_EQ(form->label->text(), "50% klaar");
    EXPECT_EQ(form->check->text(), "Tijd");
    EXPECT_EQ(form->check->toolTip(), "Tijd|stempel");
    EXPECT_EQ(form->button->text(), "Bijwerken");
    EXPECT_EQ(form->tabs->tabText(0), "Bestanden");
    EXPECT_EQ(form->tabs->tabToolTip(0), "Map");
    EXPECT_EQ(form->edit->toolTip(), "Gebruiker");
    // cbBaud's items are replaced one for one from laag~hoog~, keeping the count at 2.
    EXPECT_EQ(form->combo->count(), 2);
    EXPECT_EQ(form->combo->itemText(1), "hoog");
    EXPECT_EQ(form->combo->currentIndex(), 1); // the selection stays
    EXPECT_EQ(form->history->count(), 2);      // an editable combo box's items are not in the file
    EXPECT_EQ(form->history->toolTip(), "Eerder");
    EXPECT_EQ(HeaderText(form->header, 0), "Naam");
    EXPECT_EQ(HeaderText(form->header, 2), "Leeftijd%");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(WindowTextsTest, ALabelsPercentIsWrittenEscapedAndReadsBack)
{
    auto* form = Make<TTextsForm>(QStringLiteral("Form22"));
    LoadLanguageFile();
    LFormat("Not connected");
    ASSERT_TRUE(ReadText(path).contains("\"50%25\""));
    // Changing the label first proves that ApplyLanguageFile rewrites it from the file, where
    // 50%25 must decode to 50%.
    form->label->setText("changed");
    ApplyLanguageFile();
    EXPECT_EQ(form->label->text(), "50%");
    // Entries still equal to the written texts restore the original items and header labels.
    EXPECT_EQ(form->combo->itemText(0), "9600");
    EXPECT_EQ(HeaderText(form->header, 1), "Value");
}
