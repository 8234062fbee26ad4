#pragma once

#include "bus/uKVMessages.h"
#include "framework/MessageBoxHook.h"
#include "support/TempProgram.h"
#include "widgets/MemoPane.h"
#include "widgets/uKVListBox.h"

#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

// What the window tests share: a temporary program folder, message boxes collected instead of
// shown, the bus emptied at the end, and looking into a window.
class WindowTest : public ::testing::Test
{
protected:
    WindowTest()
    {
        SetMessageBoxHook([this](const QString&, const QString& text) { boxes.append(text); });
    }
    ~WindowTest() override
    {
        SetMessageBoxHook({});
        FreeMsgBuffers();
    }

    template <typename W>
    static W* Find(QWidget* window, const char* name)
    {
        W* w = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // The texts of one column of a list, in row order.
    static QStringList Column(TKVListBox* list, int column)
    {
        QStringList texts;
        list->GetColumnText(column, texts);
        return texts;
    }

    static QStringList Lines(TMemoPane* pane)
    {
        QStringList lines;
        for (int i = 0; i < pane->LineCount(); ++i)
            lines.append(pane->LineText(i));
        return lines;
    }

    // Selects the row that shows data index dataInx.
    static void SelectData(TKVListBox* list, int dataInx)
    {
        TIntArr rows;
        list->GetLBInxArr(rows);
        list->SetItemIndex(int(rows.indexOf(dataInx)));
    }

    TempProgram program;
    QStringList boxes;
};
