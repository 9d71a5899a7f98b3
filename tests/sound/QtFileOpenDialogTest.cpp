// The file-open dialog on QFileDialog: the filter form, and the real dialog as it opens.
#include "SoundFixtures.h"
#include "WaitFor.h"

#include "sound/QtFileOpenDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// The filter text holds label and pattern fields in turn, split at '|'. Each pair becomes one Qt
// entry, "label (patterns)", with ';' turned into a space: "Pictures|*.bmp;*.dib" gives "Pictures
// (*.bmp *.dib)". An empty pattern becomes (*), and an empty text gives no entries at all.
TEST(QtFileOpenDialog, FiltersBecomeQtsFormWithEveryPairKept)
{
    const struct {
        const char16_t* filter;
        QStringList qt;
    } cases[] = {
        {u"ｻｳﾝﾄﾞﾌｧｲﾙ(*.WAV)|*.wav|すべてのﾌｧｲﾙ (*.*)|*.*",
         {u"ｻｳﾝﾄﾞﾌｧｲﾙ(*.WAV) (*.wav)"_qs, u"すべてのﾌｧｲﾙ (*.*) (*.*)"_qs}},
        {u"Pictures|*.bmp;*.dib", {u"Pictures (*.bmp *.dib)"_qs}},
        {u"Odd|", {u"Odd (*)"_qs}},
        {u"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtNameFilters(QString::fromUtf16(c.filter)), c.qt) << QString::fromUtf16(c.filter).toStdString();
}

class RealDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The upper-case name checks that *.wav matches whatever the case; the text file must be
        // filtered out.
        for (const char* n : {"quiet.wav", "LOUD.WAV", "readme.txt"})
            program.addFile(u"s/"_qs + QString::fromUtf8(n));
        request.title = u"ﾌｧｲﾙの参照 - 印刷終了"_qs;
        request.filter = u"ｻｳﾝﾄﾞﾌｧｲﾙ(*.WAV)|*.wav|すべてのﾌｧｲﾙ (*.*)|*.*"_qs;
        request.options = OpenOption::HideReadOnly | OpenOption::NoChangeDir | OpenOption::PathMustExist
            | OpenOption::FileMustExist;
        request.initialFolder = program.path(u"s"_qs);
        request.defaultExt = u"wav"_qs;
    }
    // Runs the dialog; answer sees it open and closes it.
    std::optional<QString> run(const std::function<void(QFileDialog&)>& answer)
    {
        bool answered = false;
        QElapsedTimer since;
        QTimer poll;
        // showOpen blocks until the dialog closes, so the answer has to come from a timer that
        // ticks inside the dialog's own event loop. Ticks before the dialog is up find no modal
        // widget and do nothing.
        poll.callOnTimeout([&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Without this limit, an answer that fails to close the dialog would leave showOpen
            // waiting forever.
            if (dlg && answered && since.elapsed() > 3000) {
                ADD_FAILURE() << "the dialog stayed open after its answer";
                dlg->reject();
            }
            if (!dlg || answered)
                return;
            // Set before the call, so that later ticks only watch the time limit and never answer
            // twice.
            answered = true;
            since.start();
            answer(*dlg);
        });
        poll.start(20);
        QtFileOpenDialog port;
        const std::optional<QString> chosen = port.showOpen(request);
        // Had no dialog been seen, the checks inside answer would never have run, and a cancel
        // test would pass on the empty result alone.
        EXPECT_TRUE(answered);
        return chosen;
    }

    ProgramFolder program;
    FileOpenRequest request;
};

TEST_F(RealDialog, OpensWithTheRequestAndReturnsTheChosenPath)
{
    const std::optional<QString> chosen = run([&](QFileDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), u"ﾌｧｲﾙの参照 - 印刷終了"_qs);
        EXPECT_EQ(dlg.nameFilters(), QtNameFilters(request.filter));
        // Shown as the caller wrote it.
        EXPECT_EQ(dlg.selectedNameFilter(), u"ｻｳﾝﾄﾞﾌｧｲﾙ(*.WAV)"_qs);
        // Both sides are made canonical, so a different spelling of the same folder does not count
        // as a difference.
        EXPECT_EQ(QDir(dlg.directory()).canonicalPath(), QDir(program.path(u"s"_qs)).canonicalPath());
        EXPECT_EQ(dlg.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dlg.defaultSuffix(), u"wav"_qs);
        // The sound filter shows sound files whatever their case, and nothing else.
        auto* model = dlg.findChild<QFileSystemModel*>();
        // A failed ASSERT leaves only this lambda, with the dialog still open; the limit in run()
        // then closes it.
        ASSERT_NE(model, nullptr);
        const QModelIndex root = model->index(program.path(u"s"_qs));
        // The model reads the folder in the background, so its rows arrive some time after the
        // dialog opens.
        EXPECT_TRUE(waitFor([&] { return model->rowCount(root) >= 2; }));
        waitFor([] { return false; }, 100); // and nothing more arrives
        QSet<QString> shown;
        for (int r = 0; r < model->rowCount(root); ++r)
            shown << model->fileName(model->index(r, 0, root));
        EXPECT_EQ(shown, (QSet<QString>{u"quiet.wav"_qs, u"LOUD.WAV"_qs}));
        // Typed as a user would, and Enter.
        auto* name = dlg.findChild<QLineEdit*>(u"fileNameEdit"_qs);
        ASSERT_NE(name, nullptr);
        // The bare name is resolved against the dialog's folder, hence s/LOUD.WAV in the result.
        QTest::keyClicks(name, u"LOUD.WAV"_qs);
        QTest::keyClick(name, Qt::Key_Return);
    });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, program.path(u"s/LOUD.WAV"_qs));
}

TEST_F(RealDialog, CancelReturnsNothing)
{
    // Filters count from 1: 2 selects the second pair.
    request.filterIndex = 2;
    const std::optional<QString> chosen = run([](QFileDialog& dlg) {
        EXPECT_EQ(dlg.selectedNameFilter(), u"すべてのﾌｧｲﾙ (*.*)"_qs);
        dlg.reject();
    });
    EXPECT_FALSE(chosen);
}
} // namespace
