#pragma once

#include "framework/MessageBoxHook.h"
#include "framework/gui/AccessibleNames.h"
#include "framework/gui/KVForm.h"
#include "support/TempProgram.h"

#include <QLayout>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A fresh program folder for the windows of one test, message boxes recorded as "title: text",
// no start-up arguments; the windows are destroyed (and save) before the folder goes.
class FormTest : public ::testing::Test
{
protected:
    FormTest()
    {
        SetMessageBoxHook(
            [this](const QString& title, const QString& text) { boxes << title + ": " + text; });
        TKVForm::SetStartupArguments({});
    }
    ~FormTest() override
    {
        forms.clear(); // the last created first, so the main window goes last
        SetMessageBoxHook(nullptr);
    }

    template <typename F = TKVForm, typename... A>
    F* Make(A&&... args)
    {
        forms.push_back(std::make_unique<F>(std::forward<A>(args)...));
        return static_cast<F*>(forms.back().get());
    }
    void DestroyAll()
    {
        while (!forms.empty())
            forms.pop_back();
    }

    TempProgram program;
    QStringList boxes;
    std::vector<std::unique_ptr<TKVForm>> forms;
};

// Names control and puts it in layout; the test windows are built with it.
template <typename W>
W* AddControl(QLayout* layout, W* control, const char* name)
{
    NameControl(control, QString::fromLatin1(name));
    layout->addWidget(control);
    return control;
}
