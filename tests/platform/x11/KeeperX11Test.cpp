// pastrel-keeper on its own, taking over from xclip as the program that ends: it takes the
// clipboard only from the window it was named, and answers MULTIPLE as well as single targets.
#include "WaitFor.h"
#include "desktop/Desktop.h"

#include <QClipboard>
#include <QProcess>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {
// Runs the keeper as a child process against the X clipboard and watches whether it takes over. A
// test offers text through xclip, reads the owner window's id and only then starts the keeper with
// an id, since the keeper compares it with the present owner. The result is read back through
// xclip and through multiple(), which speaks plain xcb. The own() helper wraps the replies and
// events that xcb allocates with malloc, so they are freed on every way out; a null one stays null
// and has to be tested for.
template <class T>
std::unique_ptr<T, decltype(&std::free)> own(T* p)
{
    return {p, &std::free};
}

class Keeper : public ::testing::Test {
protected:
    void SetUp() override
    {
        PASTREL_SKIP_WITHOUT_DESKTOP();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test early with the keeper still running, and it would hold
        // the clipboard into the next test.
        if (keeper.state() != QProcess::NotRunning) {
            keeper.kill();
            keeper.waitForFinished(2000);
        }
    }
    void startKeeper(quint32 from)
    {
        // The keeper gets the window id as a decimal number in its only argument.
        keeper.start(QStringLiteral(PASTREL_KEEPER), {QString::number(from)});
        ASSERT_TRUE(keeper.waitForStarted());
    }
    // Waits with the event loop running: the keeper may be reading from our own process.
    bool keeperEnds(int ms)
    {
        return waitFor([&] { return keeper.state() == QProcess::NotRunning; }, ms);
    }

    QProcess keeper;
    std::unique_ptr<desktop::ClipboardProgram> xclip = desktop::Current().clipboardProgram();
};

// A MULTIPLE request on a connection of our own: the answers to each pair, or nothing when the
// request as a whole is refused.
struct Pair {
    QByteArray target;
    // False when the owner refused this one target; data then stays empty, while the other pairs
    // may still be answered.
    bool granted;
    QByteArray data;
};
std::optional<QList<Pair>> multiple(const QList<QByteArray>& targets)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // The 0 makes the server create an atom that does not exist yet. Each call waits for its
    // reply, and a failed one gives XCB_ATOM_NONE.
    const auto intern = [c](const QByteArray& name) {
        auto r = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_window_t w = xcb_generate_id(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // The window is never mapped: it only carries the properties and receives the notification.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    // A flat list of target and property atoms: pair i has its target at 2 * i and its property at
    // 2 * i + 1, so three targets make six atoms. Each has its own property, so that the answers
    // do not overwrite each other.
    std::vector<uint32_t> pairs;
    for (int i = 0; i < targets.size(); ++i) {
        pairs.push_back(intern(targets[i]));
        pairs.push_back(intern("PASTREL_TEST_" + QByteArray::number(i)));
    }
    const xcb_atom_t request = intern("PASTREL_TEST_MULTIPLE");
    // Must come before the conversion request, because the owner reads the list of pairs from this
    // property.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, request, intern("ATOM_PAIR"), 32, uint32_t(pairs.size()),
                        pairs.data());
    xcb_convert_selection(c, w, intern("CLIPBOARD"), intern("MULTIPLE"), request, XCB_CURRENT_TIME);
    // xcb only buffers requests, and polling for events does not send them; without the flush the
    // loop below could wait for an answer to a request that never left.
    xcb_flush(c);
    std::optional<QList<Pair>> out;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        // Polls instead of blocking, so that the time limit holds; when it runs out, the result is
        // still nullopt.
        auto e = own(xcb_poll_for_event(c));
        if (!e) {
            QThread::msleep(5);
            continue;
        }
        // The top bit marks events sent by another client, as a selection owner's notification is:
        // 31 arrives as 159, and 159 & 0x7f is 31 again.
        if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            continue;
        // A refusal of the whole request names no property, so it leaves the loop with nothing
        // set.
        if (reinterpret_cast<xcb_selection_notify_event_t*>(e.get())->property != request)
            break;
        auto answered =
            own(xcb_get_property_reply(c, xcb_get_property(c, 0, w, request, XCB_ATOM_ANY, 0, 1024), nullptr));
        const auto* got = static_cast<const uint32_t*>(xcb_get_property_value(answered.get()));
        out.emplace();
        for (int i = 0; i < targets.size(); ++i) {
            // The owner writes None over the property of a pair it could not convert. For the
            // second target, i = 1, that is got[3].
            Pair p{targets[i], got[2 * i + 1] != XCB_ATOM_NONE, {}};
            if (p.granted) {
                // The length limit counts units of four bytes, so 1 << 20 allows up to 4 MiB; the
                // value length below is in bytes.
                auto r = own(xcb_get_property_reply(c, xcb_get_property(c, 0, w, pairs[2 * i + 1], XCB_ATOM_ANY, 0, 1 << 20),
                                                    nullptr));
                p.data = QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                                    xcb_get_property_value_length(r.get()));
            }
            out->append(p);
        }
        break;
    }
    xcb_disconnect(c);
    return out;
}
} // namespace

TEST_F(Keeper, TakesOverFromTheNamedOwnerAndAnswersMultiple)
{
    xclip->offer("kept by the keeper");
    const quint32 from = xclip->owner();
    startKeeper(from);
    // xclip loses the clipboard to the keeper once it has read everything.
    ASSERT_TRUE(waitFor([&] {
        // Zero means that nobody owns the clipboard, which may be seen during the change of hands,
        // so it does not count as a new owner.
        const quint32 now = xclip->owner();
        return now != 0 && now != from;
    }, 5000));
    EXPECT_EQ(keeper.state(), QProcess::Running);
    EXPECT_EQ(xclip->read(), "kept by the keeper");

    const std::optional<QList<Pair>> answers = multiple({"UTF8_STRING", "image/png", "TARGETS"});
    ASSERT_TRUE(answers);
    ASSERT_EQ(answers->size(), 3);
    EXPECT_TRUE((*answers)[0].granted);
    EXPECT_EQ((*answers)[0].data, "kept by the keeper");
    EXPECT_FALSE((*answers)[1].granted); // never offered
    EXPECT_TRUE((*answers)[2].granted);

    // A new copy takes the clipboard from the keeper, which must then end by itself.
    xclip->offer("newer");
    EXPECT_TRUE(keeperEnds(5000));
}

TEST_F(Keeper, LeavesAClipboardThatIsNotTheNamedWindowsAlone)
{
    xclip->offer("another owner's");
    const quint32 owner = xclip->owner();
    // An id that differs from the owner's: the keeper must give up with a non-zero exit code and
    // leave owner and contents as they were.
    startKeeper(owner + 1);
    ASSERT_TRUE(keeperEnds(5000));
    EXPECT_NE(keeper.exitCode(), 0);
    EXPECT_EQ(xclip->owner(), owner);
    EXPECT_EQ(xclip->read(), "another owner's");
}
