/*
 * Drives the real program with random copy, paste, cut and delete commands and checks it against a
 * model of what its memories and the clipboard should hold. Runner lays out a private folder with
 * some memory files, starts the program under a window manager and sends keys and clicks through
 * xdotool. Each step changes the model first, is then performed and timed, and where the clipboard
 * matters is compared with what xclip reads back. At the end the program is told to exit and its
 * memory files are compared with the model. The order matters: a step is built from the model the
 * previous steps left.
 */
#include "Soak.h"

#include "ProgramProcess.h"
#include "WaitFor.h"
#include "desktop/Desktop.h"
#include "desktop/Screenshots.h"
#include "WmfBuilder.h"

#include "../support/XConnection.h"

#include <xcb/xcb.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <poll.h>
#include <random>

namespace soak {

// 0 while nothing has been timed, since max_element of an empty range has no value to point to.
double Report::worstMs() const
{
    return latencyMs.empty() ? 0 : *std::max_element(latencyMs.begin(), latencyMs.end());
}

double Report::medianMs() const
{
    if (latencyMs.empty())
        return 0;
    // Works on a copy, because nth_element reorders and latencyMs stays in the order of the steps.
    std::vector<double> v = latencyMs;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    // With an even count this is the upper of the two middle values: 4, 1, 3, 2 gives 3.
    return v[v.size() / 2];
}

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kAnswerMs = 1000;     // "answered": later than this is slow
constexpr int kGiveUpMs = 15000;    // no answer at all: the program is stuck or the key was lost
// The index is the format number used throughout: 0 text, 1 bitmap, 2 metafile. kTarget, the file
// names in memoryFile, the toolbar items 0 to 2 and the menu letters in formatStep follow the same
// order.
const char* const kFormatName[3] = {"text", "bitmap", "metafile"};
const char* const kTarget[3] = {"UTF8_STRING", "image/png", "image/x-wmf"};

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// What one format of a memory or of the clipboard holds; a bitmap as its pixels.
struct Value {
    QString name; // which offer it came from, for the messages
    // As offered to the clipboard: UTF-8 text, a PNG or the metafile itself.
    QByteArray bytes;
    // Set for bitmaps alone; null in the other formats.
    QImage image;
};

// Both sides are brought to one format first, so a BMP file and a PNG from the clipboard compare
// by colour and not by depth or encoding. An image that could not be read is null and counts as
// different.
bool samePixels(const QImage& a, const QImage& b)
{
    return !a.isNull() && !b.isNull() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// For "abc" against "abd" it tells 3 bytes expected, 3 read, difference at byte 2. When one is the
// start of the other, the position is the length of the shorter.
QString firstDifference(const QByteArray& want, const QByteArray& got)
{
    qsizetype i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i])
        ++i;
    return QStringLiteral("%1 bytes expected, %2 read, first difference at byte %3").arg(want.size()).arg(got.size()).arg(i);
}

// What the program should hold at this moment. An empty optional is a statement too: that memory
// must have no file at the end, and that target must not be offered on the clipboard.
struct Model {
    std::array<std::array<std::optional<Value>, 10>, 3> memory; // [format][1..9]
    std::array<std::optional<Value>, 3> clipboard;
    // The format the next operation works on; it begins as text and changes in formatStep.
    int format = 0;
};

// The X server seen on a connection of our own: maps and unmaps of top-level windows, the
// clipboard's owner, the active window.
class Display {
public:
    Display()
    {
        // Without a connection the atoms stay 0; Runner asks ok() before it uses anything else
        // here.
        if (!x_.ok())
            return;
        clipboard_ = x_.intern("CLIPBOARD");
        pid_ = x_.intern("_NET_WM_PID");
        active_ = x_.intern("_NET_ACTIVE_WINDOW");
    }
    bool ok() const { return x_.ok(); }

    struct Event {
        bool mapped; // false: unmapped or destroyed
        bool destroyed = false;
        xcb_window_t window;
        bool overrideRedirect;
        QRect geometry; // as last configured before the event
        // The moment pump took the event off the connection; latencies are measured up to this
        // time.
        Clock::time_point at;
    };

    // Reads first and clears then, so that events which have already arrived go as well. The
    // geometries stay, as later maps still look them up.
    void drain()
    {
        pump();
        events_.clear();
    }

    // The first map (or unmap) of a window that satisfies match, waited for; that event is taken
    // and the others kept.
    std::optional<Event> waitFor(bool mapped, const std::function<bool(const Event&)>& match, int ms)
    {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
        pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
        for (;;) {
            // Looked at before the deadline is tested, so even a wait of 0 ms finds an event that
            // is already there.
            pump();
            for (auto it = events_.begin(); it != events_.end(); ++it) {
                if (it->mapped == mapped && match(*it)) {
                    // Copied before the erase, which makes the iterator invalid.
                    const Event e = *it;
                    events_.erase(it);
                    return e;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0 || xcb_connection_has_error(c_))
                return std::nullopt;
            // At most 20 ms at a time: match may ask the server for a property, and reading that
            // reply can move an event into xcb's own queue, where the descriptor no longer
            // announces it.
            poll(&p, 1, int(std::min<long long>(left, 20)));
        }
    }

    // 0 when nobody owns the clipboard or the request fails. The reply belongs to the caller,
    // hence the free.
    xcb_window_t clipboardOwner()
    {
        xcb_window_t owner = 0;
        if (auto* r = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr)) {
            owner = r->owner;
            free(r);
        }
        return owner;
    }

    xcb_window_t activeWindow() { return x_.property32(root_, active_, XCB_ATOM_WINDOW); }
    qint64 pidOf(xcb_window_t w) { return x_.property32(w, pid_, XCB_ATOM_CARDINAL); }

private:
    void pump()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            // The top bit marks an event sent by another client with SendEvent; without the mask
            // its type would not match.
            const auto type = e->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                auto* c = reinterpret_cast<xcb_create_notify_event_t*>(e);
                geometry_[c->window] = QRect(c->x, c->y, c->width, c->height);
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(e);
                geometry_[c->window] = QRect(c->x, c->y, c->width, c->height);
            } else if (type == XCB_DESTROY_NOTIFY) {
                const xcb_window_t w = reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window;
                // take also forgets the geometry, since the server may give the same id to a later
                // window. A window that is unmapped and then destroyed leaves two events, told
                // apart by the destroyed flag.
                events_.push_back({false, true, w, false, geometry_.take(w), Clock::now()});
            } else if (type == XCB_MAP_NOTIFY) {
                auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
                // A window whose creation was not seen gets an empty rectangle.
                events_.push_back({true, false, m->window, bool(m->override_redirect), geometry_.value(m->window), Clock::now()});
            } else if (type == XCB_UNMAP_NOTIFY) {
                auto* u = reinterpret_cast<xcb_unmap_notify_event_t*>(e);
                events_.push_back({false, false, u->window, false, geometry_.value(u->window), Clock::now()});
            }
            // xcb allocates each event with malloc and leaves it to the reader.
            free(e);
        }
    }

    // Has to stand before c_ and root_, whose initial values are taken from it.
    XConnection x_;
    xcb_connection_t* const c_ = x_.get();
    const xcb_window_t root_ = x_.root();
    xcb_atom_t clipboard_ = 0, pid_ = 0, active_ = 0;
    // In order of arrival; waitFor takes out the one it returns, and drain empties the list.
    std::vector<Event> events_;
    QHash<xcb_window_t, QRect> geometry_; // of the top-level windows, from their creation on
};

// xclip, as the other program on the clipboard.
class OtherProgram {
public:
    explicit OtherProgram(Display& x) : x_(x) {}
    ~OtherProgram()
    {
        // An xclip that still owns the clipboard would go on running by itself, so it is killed
        // and waited for.
        for (auto& p : owners_) {
            p->kill();
            p->waitForFinished(2000);
        }
    }

    // Offers data under one target and waits until xclip owns the clipboard and answers.
    bool offer(const QByteArray& data, const QString& target)
    {
        reap();
        // Remembered because an earlier offer may still answer with the same target; without a
        // change of owner the wait below would end on the old content.
        const xcb_window_t before = x_.clipboardOwner();
        auto p = std::make_unique<QProcess>();
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        // With -quiet xclip stays in the foreground and does not fork away, so its QProcess can
        // tell whether it lives and can end it.
        p->start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                           QStringLiteral("-t"), target, QStringLiteral("-i")});
        if (!p->waitForStarted(10000))
            return false;
        p->write(data);
        // xclip reads its input to the end before it takes the clipboard, so the channel has to be
        // closed.
        p->closeWriteChannel();
        // The pointer stays good after the move: the vector takes over the unique_ptr, while the
        // QProcess keeps its address.
        QProcess* started = p.get();
        owners_.push_back(std::move(p));
        const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < until) {
            const xcb_window_t now = x_.clipboardOwner();
            if (now != 0 && now != before && targets().contains(target))
                return true;
            // xclip ended before its offer was seen, so waiting out the 10 seconds would bring
            // nothing.
            if (started->state() == QProcess::NotRunning)
                return false;
            // Paces the loop, and lets QProcess pass on buffered input, as no event loop turns
            // here.
            started->waitForFinished(5);
        }
        return false;
    }

    // Nothing means that xclip did not start, took over 10 seconds or ended with an error; an
    // empty array is a successful read of no bytes.
    std::optional<QByteArray> read(const QString& target)
    {
        QProcess p;
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), target});
        if (!p.waitForStarted(10000))
            return std::nullopt;
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(2000);
            return std::nullopt;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return p.readAllStandardOutput();
    }

    QStringList targets()
    {
        // TARGETS is the standard request for the list of formats on offer, and xclip prints one
        // name a line. A failed read gives an empty list, the same as an empty clipboard.
        const std::optional<QByteArray> out = read(QStringLiteral("TARGETS"));
        return out ? QString::fromLatin1(*out).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }

private:
    void reap()
    {
        std::erase_if(owners_, [](const std::unique_ptr<QProcess>& p) { return p->state() == QProcess::NotRunning; });
    }

    Display& x_;
    std::vector<std::unique_ptr<QProcess>> owners_;
};

// Real input through one xdotool that reads its commands line by line, so a key costs no
// process start and its time is known.
class Input {
public:
    bool start()
    {
        p_.setStandardOutputFile(QProcess::nullDevice());
        p_.setStandardErrorFile(QProcess::nullDevice());
        // The argument "-" makes xdotool take its commands from standard input.
        p_.start(QStringLiteral("xdotool"), {QStringLiteral("-")});
        return p_.waitForStarted(10000);
    }
    ~Input()
    {
        if (p_.state() == QProcess::NotRunning)
            return;
        // The end of its input lets xdotool finish by itself; the kill is for one that does not
        // within 5 seconds.
        p_.closeWriteChannel();
        if (!p_.waitForFinished(5000)) {
            p_.kill();
            p_.waitForFinished(2000);
        }
    }
    bool send(const QStringList& command)
    {
        if (p_.state() != QProcess::Running)
            return false;
        p_.write(command.join(u' ').toUtf8() + '\n');
        // True means the line has left for xdotool, not that the key has been pressed. Callers
        // therefore wait for an effect on the screen.
        return p_.waitForBytesWritten(5000);
    }
    bool keys(const QStringList& names)
    {
        return send(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0")} + names);
    }

private:
    QProcess p_;
};

qint64 residentKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // A line such as "VmRSS:   51200 kB" is cut after its 6 characters of name, and the first
        // word of the rest gives 51200.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The contents the other program offers: each one different, so a memory that holds a stale
// or a neighbour's content is told apart.
class Contents {
public:
    explicit Contents(const QString& wmfFixtures)
    {
        for (const char* name : {"hand/figures.wmf", "hand/text.wmf", "hand/bitmaps.wmf", "inkscape/shapes.wmf",
                                 "inkscape/strokes.wmf"}) {
            QFile f(wmfFixtures + u'/' + QLatin1String(name));
            // A fixture that cannot be opened is left out; ok() asks for at least one.
            if (f.open(QIODevice::ReadOnly))
                fixtures_.append({QString::fromLatin1(name), f.readAll()});
        }
    }
    bool ok() const { return !fixtures_.isEmpty(); }

    // The same format and serial give the same content, as long as the same fixtures were found,
    // and the serial goes into the name that failure messages show.
    Value make(int format, int serial)
    {
        Value v;
        if (format == 0) {
            v.name = QStringLiteral("text #%1").arg(serial);
            // A few kilobytes of Japanese in lines ending in CR LF, one of them with a lone LF.
            QString s = QStringLiteral(u"クリップボードの記憶 #%1\r\n").arg(serial);
            // Between 20 and 59 lines: serial 7 gives 27.
            const int lines = 20 + serial % 40;
            for (int i = 0; i < lines; ++i)
                s += QStringLiteral(u"%1行目：日本語のテキスト、全角　空白と半角 ｶﾀｶﾅ、記号「」・… %2\r\n").arg(i + 1).arg(serial * 31 + i);
            if (serial % 3 == 0)
                s += QStringLiteral(u"改行のみ\nの行");
            v.bytes = s.toUtf8();
        } else if (format == 1) {
            v.name = QStringLiteral("bitmap #%1").arg(serial);
            // From 40 x 24 to 56 x 34: serial 20 gives 43 x 33, as 20 % 17 is 3 and 20 % 11 is 9.
            QImage img(40 + serial % 17, 24 + serial % 11, QImage::Format_RGB32);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    img.setPixel(x, y, qRgb((x * 7 + serial) & 0xFF, (y * 11 + serial / 256) & 0xFF, (x ^ y ^ serial) & 0xFF));
            v.image = img;
            QBuffer b(&v.bytes);
            b.open(QIODevice::WriteOnly);
            // PNG loses nothing, so the pixels read back can be compared with v.image.
            img.save(&b, "PNG");
        } else {
            // Even serials go round the fixture files, with five of them serial 4 takes index 2,
            // and serial 14 the same one again. Odd serials draw a metafile whose measures follow
            // from the serial.
            if (serial % 2 == 0 && !fixtures_.isEmpty()) {
                const auto& [name, bytes] = fixtures_[(serial / 2) % fixtures_.size()];
                v.name = QStringLiteral("metafile #%1 (%2)").arg(serial).arg(name);
                v.bytes = bytes;
            } else {
                v.name = QStringLiteral("metafile #%1").arg(serial);
                const int a = serial % 400;
                v.bytes = WmfBuilder().standard().rectangle(10 + a, 10, 500 + a, 300 + serial % 97).ellipse(40, 30 + a / 2, 900, 700).build();
            }
        }
        return v;
    }

private:
    QList<std::pair<QString, QByteArray>> fixtures_;
};

class Runner {
public:
    Runner(const Options& o) : o_(o), other_(x_), contents_(o.wmfFixtures), rng_(o.seed) {}

    // finish is called after a failed setUp too, and decides by itself how much is left to do.
    Report run()
    {
        report_.seed = o_.seed;
        const Clock::time_point begin = Clock::now();
        if (setUp())
            loop();
        finish();
        report_.seconds = msBetween(begin, Clock::now()) / 1000.0;
        return report_;
    }

    // Stops the program and the window manager here, before the members go, because both were
    // given folders inside dir_, which is removed with them.
    ~Runner()
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(5000);
        }
        desktop::Current().stopWindowManager();
    }

private:
    // In the order of the weights in loop, which turns the drawn index straight into a Kind; a new
    // value needs a weight at the same place.
    enum class Kind { Copy, Paste, Cut, Delete, DeleteAll, ClearClipboard };

    // One command as input: either a click with button on toolbar item, or keys, where each key
    // but the last opens a menu and the last one runs the command.
    struct Step {
        QString what;
        bool byToolbar = false;
        // Items 0 to 2 are the formats, 3 to 11 the memories 1 to 9.
        int item = 0, button = 0;
        QStringList keys;
        // Asks for a clipboard check after the step, also where the right result is that nothing
        // changed.
        bool clipboardMayChange = false;
    };

    // Always returns false, so that a caller can note the failure and leave in one statement.
    bool fail(const QString& what)
    {
        report_.failures << what;
        o_.log(QStringLiteral("FAILURE: ") + what);
        return false;
    }

    QString memoryFile(int format, int n) const
    {
        static const char* const stem[3] = {"pttxt%1.dat", "ptbmp%1.bmp", "ptwmf%1.wmf"};
        return appDir_ + u'/' + QString::fromLatin1(stem[format]).arg(n);
    }

    // Goes from the surroundings to the program: the folder, settings and memory files must be
    // there before the start, as the program takes them up when it comes up. The first thing that
    // fails ends the setup.
    bool setUp()
    {
        if (!x_.ok())
            return fail(QStringLiteral("no X server"));
        if (!contents_.ok())
            return fail(QStringLiteral("no metafile fixtures in ") + o_.wmfFixtures);
        appDir_ = dir_.filePath(QStringLiteral("app"));
        home_ = dir_.filePath(QStringLiteral("home"));
        // The empty entry is the home folder itself.
        for (const char* d : {"", "/.config/Pastrel", "/.local/share", "/.cache", "/run"})
            QDir().mkpath(home_ + QLatin1String(d));
        QDir().mkpath(appDir_);
        QFile::setPermissions(home_ + QStringLiteral("/run"), QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
        // The clipboard keeper is built beside the program.
        const QString keeper = QFileInfo(o_.programExe).dir().filePath(QStringLiteral("pastrel-keeper"));
        if (!QFile::copy(o_.programExe, appDir_ + QStringLiteral("/pastrel")) || !QFile::copy(o_.tabctl, appDir_ + QStringLiteral("/tabctl32.ocx"))
            || !QFile::copy(keeper, appDir_ + QStringLiteral("/pastrel-keeper")))
            return fail(QStringLiteral("cannot lay out the program folder from ") + o_.programExe);
        QFile ini(home_ + QStringLiteral("/.config/Pastrel/Pastrel.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write the settings"));
        ini.write("[Position]\nMainLeft=600\nMainTop=600\nMainWidth=9000\nMainHeight=4500\n"
                  "[Settei]\nTitleLogo=1\nSecondStart=0\nTodayForm=0\nToolBar=0,1,2,98,3,4,5,6,7,8,9,10,11,99\n");
        ini.close();

        // Memories kept from an earlier run: they must come through the whole run too.
        const std::array<std::pair<int, int>, 5> kept = {{{0, 1}, {0, 5}, {1, 2}, {2, 3}, {2, 9}}};
        for (const auto& [format, n] : kept) {
            Value v = contents_.make(format, serial_++);
            v.name += QStringLiteral(" (from the file)");
            bool written = false;
            if (format == 0) {
                QFile f(memoryFile(0, n));
                // A text memory file is the text and a CR LF, so a full write is two bytes longer
                // than the content. A short write counts as failed.
                written = f.open(QIODevice::WriteOnly) && f.write(v.bytes + "\r\n") == v.bytes.size() + 2;
            } else if (format == 1) {
                written = v.image.save(memoryFile(1, n), "BMP");
            } else {
                QFile f(memoryFile(2, n));
                written = f.open(QIODevice::WriteOnly) && f.write(v.bytes) == v.bytes.size();
            }
            if (!written)
                return fail(QStringLiteral("cannot write ") + memoryFile(format, n));
            // Entered once the file is written, so the model claims nothing that is not on disk.
            model_.memory[format][n] = v;
        }

        if (const QString wmError = desktop::Current().startWindowManager(dir_.filePath(QStringLiteral("wm")), home_); !wmError.isEmpty())
            return fail(wmError);
        desktop::Current().parkPointer();
        if (!input_.start())
            return fail(QStringLiteral("xdotool does not start"));

        // Something of the other program on the clipboard from the start.
        offerNew(0);

        QProcessEnvironment env = PrivateHomeEnvironment(home_);
        program_.setProcessEnvironment(env);
        // What the program prints appears in the output of this run.
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(appDir_ + QStringLiteral("/pastrel"), {});
        if (!program_.waitForStarted(10000))
            return fail(QStringLiteral("the program does not start"));
        // From here on finish has a program to end; until then pid_ is 0.
        pid_ = program_.processId();

        const std::optional<QString> main = desktop::Current().waitForWindow(pid_, QStringLiteral("^Pastrel for Windows$"), 60000);
        if (!main)
            return fail(QStringLiteral("no main window"));
        mainId_ = *main;
        mainWindow_ = xcb_window_t(mainId_.toULong());
        if (!activate())
            return fail(QStringLiteral("the main window cannot be made the active one"));

        // The menus come on when the memories are loaded.
        const Clock::time_point until = Clock::now() + std::chrono::seconds(60);
        std::optional<Display::Event> help;
        while (!help && Clock::now() < until) {
            // Events of an earlier attempt are dropped, so the menu found belongs to this key.
            // While the menu does not come, the key is sent again after 2 seconds.
            x_.drain();
            keys({QStringLiteral("alt+h")});
            help = x_.waitFor(true, [&](const Display::Event& e) { return e.overrideRedirect && x_.pidOf(e.window) == pid_; }, 2000);
        }
        if (!help)
            return fail(QStringLiteral("the help menu never opens"));
        keys({QStringLiteral("Escape")});
        if (!closed({help->window}))
            return fail(QStringLiteral("the help menu does not close"));
        keys({QStringLiteral("Escape")});

        findButtons();
        // Three formats and nine memories; a missing one would send later clicks to a default
        // position.
        if (buttons_.size() != 12)
            return fail(QStringLiteral("only %1 of the 12 format and memory buttons found on the toolbar").arg(buttons_.size()));
        return true;
    }

    bool activate()
    {
        // Up to five attempts of 3 seconds, each judged by the active window the server names and
        // not by xdotool's answer.
        for (int attempt = 0; attempt < 5; ++attempt) {
            input_.send({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainId_});
            if (waitFor([&] { return x_.activeWindow() == mainWindow_; }, 3000))
                return true;
        }
        return false;
    }

    // Finds each button by its picture in the top 120 pixels of the main window, so the run
    // depends on no fixed toolbar layout. A button not found within 10 seconds is left out of
    // buttons_, which setUp notices by the count.
    void findButtons()
    {
        for (int item = 0; item <= 11; ++item) {
            // The number has two digits, item 3 is glyph_03.xpm.
            const QImage glyph(o_.glyphDir + QStringLiteral("/glyph_%1.xpm").arg(item, 2, 10, QLatin1Char('0')));
            std::optional<QPoint> at;
            waitFor([&] {
                const QRect g = desktop::Current().geometryOf(mainId_);
                const QRect top(g.x(), g.y(), g.width(), std::min(g.height(), 120));
                at = desktop::find(desktop::Current().grab(top), glyph);
                // find counts from the corner of the grabbed strip, clicks from that of the
                // screen: a window at (40, 30) with the picture at (5, 60) gives (45, 90).
                if (at)
                    *at += top.topLeft();
                return at.has_value();
            }, 10000);
            if (at)
                buttons_[item] = *at;
        }
    }

    bool keys(const QStringList& names) { return input_.keys(names); }

    // Menus are override-redirect windows, which the window manager leaves alone; the process id
    // keeps out those of other programs.
    bool isProgramMenu(const Display::Event& e) { return e.overrideRedirect && x_.pidOf(e.window) == pid_; }

    // Keys pressed while a menu holds the keyboard go to that menu's window, and are lost with
    // it when it closes (a menu's window is destroyed when it closes), as a user's would be; so
    // the next key waits until the window is gone.
    bool closed(const QList<xcb_window_t>& menus)
    {
        // The windows may go in another order than listed, since waitFor keeps the events it
        // passes over. An empty list is closed at once.
        for (xcb_window_t w : menus)
            if (!x_.waitFor(false, [&](const Display::Event& e) { return e.destroyed && e.window == w; }, kGiveUpMs))
                return false;
        return true;
    }

    // The help menu, which no command uses, opened and closed again. It can open only once
    // everything sent before has been handled; the command's own menus are gone by then, so
    // the next menu of the program to show is this one. The time it was seen, or nothing.
    std::optional<Clock::time_point> probe(QString* why)
    {
        // why is filled in on failure only. A key that could not be sent is treated like a menu
        // that did not open.
        const auto e = keys({QStringLiteral("alt+h")})
                           ? x_.waitFor(true, [&](const Display::Event& e) { return isProgramMenu(e); }, kGiveUpMs)
                           : std::nullopt;
        if (!e) {
            *why = QStringLiteral("no answer within %1 s").arg(kGiveUpMs / 1000);
            // A message of the program holds the keys; say which.
            for (const QString& id : desktop::Current().windowsOf(pid_))
                if (id != mainId_)
                    *why += QStringLiteral("; the program shows the window \"%1\"").arg(desktop::Current().titleOf(id));
            return std::nullopt;
        }
        // The first Esc closes the menu and leaves the menu bar selected, the second leaves it.
        if (!keys({QStringLiteral("Escape")}) || !closed({e->window}) || !keys({QStringLiteral("Escape")})) {
            *why = QStringLiteral("the help menu stays open");
            return std::nullopt;
        }
        // The time the menu was mapped, so closing it again is not part of the measured answer.
        return e->at;
    }

    // Sends a command's input, each menu level waited for as a user sees it before the next
    // key, and times its answer from the key or click that runs it.
    std::optional<double> sendAndWait(const Step& s, QString* why)
    {
        QList<xcb_window_t> menus;
        Clock::time_point sent;
        if (s.byToolbar) {
            const QPoint p = buttons_.value(s.item);
            // Taken before the command is written, so the way through xdotool is part of the time,
            // as it is for keys.
            sent = Clock::now();
            // No --sync: it waits for a movement forever when the pointer is already there. The
            // server still delivers the movement before the press.
            if (!input_.send({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                              QStringLiteral("click"), QString::number(s.button)})) {
                *why = QStringLiteral("xdotool has ended");
                return std::nullopt;
            }
        } else {
            // For alt+e, c, 3 the first two keys each open a menu and the clock starts at the 3.
            // With a single key such as shift+Delete the loop does nothing and menus stays empty.
            for (qsizetype i = 0; i + 1 < s.keys.size(); ++i) {
                const auto e = keys({s.keys[i]}) ? x_.waitFor(true, [&](const Display::Event& e) { return isProgramMenu(e); }, kGiveUpMs)
                                                 : std::nullopt;
                if (!e) {
                    *why = QStringLiteral("the menu of %1 does not open").arg(s.keys[i]);
                    return std::nullopt;
                }
                menus << e->window;
            }
            sent = Clock::now();
            // The menus must be gone before probe sends its own key, which a closing menu would
            // swallow.
            if (!keys({s.keys.last()}) || !closed(menus)) {
                *why = QStringLiteral("the menus stay open after %1").arg(s.keys.last());
                return std::nullopt;
            }
        }
        const std::optional<Clock::time_point> answer = probe(why);
        if (!answer)
            return std::nullopt;
        return msBetween(sent, *answer);
    }

    void offerNew(int format)
    {
        Value v = contents_.make(format, serial_++);
        if (other_.offer(v.bytes, QString::fromLatin1(kTarget[format]))) {
            // A new owner replaces the whole clipboard: if text and a bitmap were on it, a
            // metafile offered now is the only thing left. A failed offer leaves the model as it
            // was.
            model_.clipboard = {};
            model_.clipboard[format] = v;
        } else {
            fail(QStringLiteral("xclip could not offer ") + v.name);
        }
    }

    // The clipboard as the other program reads it, against the model.
    bool checkClipboard(const QString& after)
    {
        // Asked once for the three formats, and used both to find what is missing and what should
        // not be there.
        const QStringList targets = other_.targets();
        for (int f = 0; f < 3; ++f) {
            const QString target = QString::fromLatin1(kTarget[f]);
            const std::optional<Value>& want = model_.clipboard[f];
            if (!want) {
                if (targets.contains(target))
                    return fail(QStringLiteral("after %1 the clipboard holds a %2 that should not be there").arg(after, QLatin1String(kFormatName[f])));
                continue;
            }
            if (!targets.contains(target))
                return fail(QStringLiteral("after %1 the clipboard lost %2 (targets: %3)").arg(after, want->name, targets.join(u' ')));
            const std::optional<QByteArray> got = other_.read(target);
            if (!got)
                return fail(QStringLiteral("after %1 the clipboard's %2 cannot be read").arg(after, QLatin1String(kFormatName[f])));
            if (f == 1) {
                // Bitmaps are compared by their pixels, since the same picture can be encoded as
                // different PNG bytes; text and metafiles have to agree byte for byte.
                if (!samePixels(QImage::fromData(*got), want->image))
                    return fail(QStringLiteral("after %1 the clipboard's bitmap is not %2").arg(after, want->name));
            } else if (*got != want->bytes) {
                return fail(QStringLiteral("after %1 the clipboard's %2 is not %3: %4")
                                .arg(after, QLatin1String(kFormatName[f]), want->name, firstDifference(want->bytes, *got)));
            }
        }
        return true;
    }

    // Returns an index with the chance of its weight: {7, 3} gives 1 three times in ten. The draws
    // share rng_ with the choice of the memory number, so one more draw anywhere changes the rest
    // of the run for the same seed.
    int pick(std::initializer_list<double> weights)
    {
        std::discrete_distribution<int> d(weights);
        return d(rng_);
    }

    // A format change before an operation, by the menu or a format button (a right click on
    // one also clears the clipboard when it holds that format).
    Step formatStep()
    {
        // One of the two other formats, never the current one: from 2 it is 3 % 3 = 0 or 4 % 3 =
        // 1.
        const int f = (model_.format + 1 + pick({1, 1})) % 3;
        Step s;
        switch (pick({2, 2, 1})) {
        case 0:
            s.what = QStringLiteral("format %1 (menu)").arg(QLatin1String(kFormatName[f]));
            s.keys = {QStringLiteral("alt+c"), QString(QLatin1Char("tbm"[f]))};
            break;
        case 1:
            s.what = QStringLiteral("format %1 (button)").arg(QLatin1String(kFormatName[f]));
            s.byToolbar = true, s.item = f, s.button = 1;
            break;
        default:
            s.what = QStringLiteral("format %1 and clear (right button)").arg(QLatin1String(kFormatName[f]));
            s.byToolbar = true, s.item = f, s.button = 3;
            // The clipboard is cleared as a whole, but only if it holds format f: with text and a
            // bitmap on it, a right click on bitmap removes both, and one on metafile removes
            // nothing.
            s.clipboardMayChange = model_.clipboard[f].has_value();
            if (s.clipboardMayChange)
                model_.clipboard = {};
            break;
        }
        model_.format = f;
        return s;
    }

    // Builds the input and enters the expected result in the model before anything is sent. The
    // step must therefore be performed next; if that fails the run ends, and the model is not used
    // again.
    Step operationStep(Kind kind, int n)
    {
        const int f = model_.format;
        const QString digit = QString::number(n);
        // Drawn for every kind, also for those that ignore it, so each kind takes the same number
        // of draws. For delete all it chooses Shift+Del.
        const bool toolbar = pick({1, 1}) == 1;
        Step s;
        auto& memory = model_.memory[f][n];
        // Button 0 stands for an operation without a mouse button, which goes by the menu whatever
        // was drawn. Otherwise memory n is item n + 2, so memory 1 is item 3 and memory 9 item 11.
        auto by = [&](const char* op, const char* menuKey, int button) {
            s.what = QStringLiteral("%1 %2 %3 (%4)").arg(QLatin1String(op), QLatin1String(kFormatName[f]), digit,
                                                         QLatin1String(toolbar && button ? "button" : "menu"));
            if (toolbar && button)
                s.byToolbar = true, s.item = n + 2, s.button = button;
            else
                s.keys = {QStringLiteral("alt+e"), QLatin1String(menuKey), digit};
        };
        switch (kind) {
        case Kind::Copy:
            by("copy", "c", 1);
            s.clipboardMayChange = true; // an empty memory must leave it as it is
            // Replaces this one format; what the clipboard holds in the other two stays.
            if (memory)
                model_.clipboard[f] = memory;
            break;
        case Kind::Paste:
            by("paste", "p", 3);
            // Without this format on the clipboard the memory keeps what it has.
            if (model_.clipboard[f])
                memory = model_.clipboard[f];
            break;
        case Kind::Cut:
            by("cut", "t", 0);
            s.clipboardMayChange = true;
            // Cutting an empty memory leaves the clipboard alone, as with copy, and the check
            // after the step covers that case.
            if (memory)
                model_.clipboard[f] = memory;
            memory.reset();
            break;
        case Kind::Delete:
            by("delete", "d", 2);
            memory.reset();
            break;
        case Kind::DeleteAll:
            s.what = QStringLiteral("delete all %1 (%2)").arg(QLatin1String(kFormatName[f]), QLatin1String(toolbar ? "Shift+Del" : "menu"));
            s.keys = toolbar ? QStringList{QStringLiteral("shift+Delete")} : QStringList{QStringLiteral("alt+e"), QStringLiteral("d"), QStringLiteral("a")};
            // The nine memories of the current format; the other formats keep theirs.
            for (int m = 1; m <= 9; ++m)
                model_.memory[f][m].reset();
            break;
        case Kind::ClearClipboard:
            s.what = QStringLiteral("clear the clipboard (menu)");
            s.keys = {QStringLiteral("alt+e"), QStringLiteral("b")};
            s.clipboardMayChange = true;
            model_.clipboard = {};
            break;
        }
        return s;
    }

    // Sends a step and waits for its answer; false when the run cannot go on.
    bool perform(const Step& s, int index)
    {
        const QString label = QStringLiteral("#%1 %2").arg(index).arg(s.what);
        // Keys go to the active window, so the focus is made sure of before each step.
        if (x_.activeWindow() != mainWindow_) {
            o_.log(QStringLiteral("%1: the main window had lost the focus").arg(label));
            if (!activate())
                return fail(QStringLiteral("%1: the main window cannot be made active again").arg(label));
        }
        // A map or unmap left from before could otherwise pass for the answer to this step.
        x_.drain();
        QString why;
        const std::optional<double> ms = sendAndWait(s, &why);
        if (!ms)
            return fail(QStringLiteral("%1: %2").arg(label, why));
        report_.latencyMs.push_back(*ms);
        // A slow answer is counted and logged but is no failure; one that does not come within
        // kGiveUpMs is.
        if (*ms > kAnswerMs) {
            ++report_.slowSteps;
            o_.log(QStringLiteral("%1 answered after %2 ms").arg(label).arg(*ms, 0, 'f', 0));
        }
        // The time is already in latencyMs, so this holds exactly when the step is the slowest so
        // far; on a tie the later one is named.
        if (*ms >= report_.worstMs())
            report_.worstStep = label;
        return true;
    }

    void loop()
    {
        for (int i = 1; i <= o_.operations; ++i) {
            // The other program changes the clipboard now and then, mostly in the current format.
            if (pick({7, 3}) == 1)
                offerNew(pick({1, 1, 1, 3}) == 3 ? model_.format : pick({1, 1, 1}));
            if (pick({6, 1}) == 1) {
                const Step f = formatStep();
                ++report_.counts[QStringLiteral("format")];
                // A change of format is checked on the clipboard only when it should have cleared
                // it.
                if (!perform(f, i) || (f.clipboardMayChange && !checkClipboard(f.what)))
                    return;
            }
            // The weights add up to 94, so copy and paste come up about 32 times in 100 each,
            // delete all and clear about twice. Frequent deleting would leave the memories mostly
            // empty.
            const Kind kind = Kind(pick({30, 30, 15, 15, 2, 2}));
            const int n = std::uniform_int_distribution<int>(1, 9)(rng_);
            const Step s = operationStep(kind, n);
            // Counted by the first word of the description, so "delete all" goes under "delete".
            ++report_.counts[s.what.section(u' ', 0, 0)];
            if (!perform(s, i))
                return;
            if (s.clipboardMayChange && !checkClipboard(QStringLiteral("#%1 %2").arg(i).arg(s.what)))
                return;
            // Set after the check, so it is the number of operations that came through.
            report_.done = i;
            if (i == o_.rssCheckpoint)
                report_.rssCheckpointKb = residentKb(pid_);
            if (i % 500 == 0)
                o_.log(QStringLiteral("%1 operations, worst answer %2 ms, median %3 ms, resident %4 kB")
                           .arg(i).arg(report_.worstMs(), 0, 'f', 0).arg(report_.medianMs(), 0, 'f', 0).arg(residentKb(pid_)));
        }
    }

    // A normal exit (終了), then the memory files against the model.
    void finish()
    {
        if (pid_ == 0)
            return;
        // An exit seen here was not asked for, so it is a failure whatever its status.
        if (program_.waitForFinished(100)) {
            fail(QStringLiteral("the program ended during the run (status %1)").arg(program_.exitCode()));
            return;
        }
        // Read while the program still lives; its entry under /proc goes with the process.
        report_.rssEndKb = residentKb(pid_);
        // After a failure the model no longer tells what the files should hold, so no exit is
        // asked for and the destructor ends the program.
        if (!report_.failures.isEmpty())
            return;
        if (x_.activeWindow() != mainWindow_)
            activate();
        keys({QStringLiteral("alt+c"), QStringLiteral("x")});
        if (!program_.waitForFinished(30000)) {
            fail(QStringLiteral("終了 did not end the program"));
            return;
        }
        // Noted without leaving, so the files are compared even after a bad exit status.
        if (program_.exitStatus() != QProcess::NormalExit || program_.exitCode() != 0)
            fail(QStringLiteral("the program ended with status %1").arg(program_.exitCode()));
        // Goes through all 27 memories without stopping at the first difference, so the report
        // lists each one that is wrong.
        for (int f = 0; f < 3; ++f) {
            for (int n = 1; n <= 9; ++n) {
                const QString path = memoryFile(f, n);
                const std::optional<Value>& want = model_.memory[f][n];
                const QString which = QStringLiteral("%1 memory %2").arg(QLatin1String(kFormatName[f])).arg(n);
                if (!want) {
                    // An empty memory has no file; one left behind would come back at the next
                    // start.
                    if (QFileInfo::exists(path))
                        fail(QStringLiteral("%1 should be empty, yet %2 is there").arg(which, path));
                    continue;
                }
                if (f == 1) {
                    if (!samePixels(QImage(path), want->image))
                        fail(QStringLiteral("%1: %2 does not hold %3").arg(which, path, want->name));
                    continue;
                }
                QFile file(path);
                // A file that is missing or cannot be opened is read as empty, and is reported
                // with 0 bytes read.
                const QByteArray got = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                // The file of a text has a CR LF after it: a content of 100 bytes makes a file of
                // 102.
                const QByteArray expected = f == 0 ? want->bytes + "\r\n" : want->bytes;
                if (got != expected)
                    fail(QStringLiteral("%1: %2 does not hold %3: %4").arg(which, path, want->name, firstDifference(expected, got)));
            }
        }
    }

    Options o_;
    // Stands before other_, which is built with a reference to it and uses it for as long as it
    // lives.
    Display x_;
    Input input_;
    OtherProgram other_;
    Contents contents_;
    std::mt19937_64 rng_;
    Report report_;
    Model model_;
    // Goes up with each content made and is not used twice, so the names in the messages are
    // unique within a run.
    int serial_ = 1;

    // Declared before program_, so the folder is removed after the process object is gone.
    QTemporaryDir dir_;
    QString appDir_, home_;
    QProcess program_;
    // 0 until the program has started, which finish takes as nothing to end.
    qint64 pid_ = 0;
    QString mainId_;
    xcb_window_t mainWindow_ = 0;
    // Centre of interest for clicks: item number to screen position, taken once in setUp, so the
    // main window must stay where it is during the run.
    QMap<int, QPoint> buttons_;
};
} // namespace

Report run(const Options& options)
{
    // The report is copied out before the Runner's destructor stops whatever still runs.
    Runner r(options);
    return r.run();
}

} // namespace soak
