/*
 * Runs the real main window against doubles, in a program folder prepared before each test.
 * start() creates, loads and shows the window and returns after waiting for its startup, so
 * doubles and files must be set up before it. withDialog() handles modal dialogs, whose opening
 * call does not return until they close.
 */
#pragma once

#include "FakeClipboard.h"
#include "FakeFileOpenDialog.h"
#include "FakeFontDialog.h"
#include "FakePrinterDialog.h"
#include "MainWindowDoubles.h"
#include "MemorySettingsStore.h"
#include "RecordingHelp.h"
#include "RecordingPrinter.h"
#include "RecordingSoundPlayer.h"
#include "RecordingUi.h"
#include "WaitFor.h"

#include "app/Environment.h"
#include "app/frmMain.h"
#include "platform/FileSystem.h"
#include "platform/posix/InstanceGuard.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// A started main window over test doubles and a temporary program folder.
class WindowFixture : public ::testing::Test, protected MainWindowDoubles {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        prepareProgramFolder();
    }
    frmMain& start()
    {
        window = std::make_unique<frmMain>(state, platform);
        EXPECT_TRUE(window->load());
        window->resize(640, 400);
        window->show();
        EXPECT_TRUE(waitFor([&] { return window->startupComplete(); }));
        return *window;
    }
    // Runs body on the modal dialog that the next action opens, then returns once it closed.
    template <class Dialog>
    void withDialog(const std::function<void()>& open, const std::function<void(Dialog&)>& body)
    {
        bool seen = false;
        // Queued before open(), since open() blocks: the timer fires inside the dialog's own event
        // loop.
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                seen = true;
                body(*d);
                // A dialog the body left open would keep open() from returning.
                if (d->isVisible())
                    d->reject();
            }
        });
        open();
        EXPECT_TRUE(seen) << "no dialog opened";
    }

    // A member of the derived class, so it is destroyed before the doubles in the base class.
    std::unique_ptr<frmMain> window;
};
