// memoryfiles_loadpeak [MEGABYTES [japanese]]: the peak resident memory of loading one large
// text memory file (ASCII, 1024 MB unless told), against the raw read of the same bytes into a
// buffer of their size. Each runs once in a child process of its own; the figures are the children's
// peak resident sizes (ru_maxrss) over the file size.
// memoryfiles_loadpeak full: the same for all 27 memories full (as the memory file benchmark
// has them), against the raw read of all their files into buffers held at once.
#include "FakeClipboard.h"
#include "MemoryFixtures.h"
#include "PrintingUi.h"
#include "core/MemoryBank.h"
#include "core/SkipReport.h"
#include "memory/MemoryFiles.h"
#include "platform/Ui.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Measures the memory cost of loading by running this same executable again as a child for each
// job. main prepares the files in a temporary folder, then has spawnChild start one child for the
// raw read and one for LoadMemoryFiles. A child does the job its mode names and prints one number,
// its resident size with the data still held. spawnChild reads that number through a pipe and
// takes the peak from wait4, so both figures belong to a process that did nothing else. The files
// have to be complete before the first measuring child starts.
extern char** environ;

namespace {

// The second field of statm is the resident size in pages, so 1000 pages of 4096 bytes come out as
// 1000 * 4 = 4000 KB. If the file cannot be read the result is 0.
long residentKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs in the spawned process. The parent parses stdout as a number, so messages go to stderr, and
// a non-zero return makes spawnChild end the whole benchmark.
int child(const char* mode, const QString& dir)
{
    const QString path = QDir(dir).filePath(QStringLiteral("pttxt1.dat"));
    if (std::strcmp(mode, "makeall") == 0) {
        FakeClipboard clipboard;
        PrintingUi ui(stderr);
        SkipReport report(ui);
        SaveMemoryFiles(dir, false, clipboard, fixtures::fullBank(4 * 1024 * 1024, 2000, 100000), report);
        // There is no size to tell here, but the parent takes a child without output for a failed
        // one.
        std::printf("0\n");
        return report.hasPending() ? 1 : 0;
    }
    if (std::strcmp(mode, "rawall") == 0) {
        // The list keeps the buffers alive until the size is printed, so the peak covers the files
        // together and not the largest one alone.
        QList<QByteArray> held;
        for (const QString& name : QDir(dir).entryList(QDir::Files)) {
            QFile f(QDir(dir).filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                return 1;
            held.append(f.readAll());
        }
        std::printf("%ld\n", residentKb());
        return 0;
    }
    if (std::strcmp(mode, "raw") == 0) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        const qint64 size = QFileInfo(path).size();
        char* buffer = static_cast<char*>(std::malloc(size_t(size)));
        qint64 got = 0;
        while (got < size) {
            // A read may return fewer bytes than asked for, and Linux caps a single one just below
            // 2 GB, so the loop asks for at most 1 GB and goes on from got.
            const ssize_t n = ::read(fd, buffer + got, size_t(std::min<qint64>(size - got, 1 << 30)));
            if (n <= 0)
                return 1;
            got += n;
        }
        ::close(fd);
        // Measured before the free, while the buffer still counts.
        std::printf("%ld\n", residentKb());
        std::free(buffer);
        return 0;
    }
    FakeClipboard clipboard;
    PrintingUi ui(stderr);
    SkipReport report(ui);
    MemoryBank bank;
    LoadMemoryFiles(dir, false, clipboard, bank, report);
    // A load that brought nothing would show a small peak, so text 1 must be there, and with
    // loadall bitmap 9 too.
    if (report.hasPending() || bank.text(1).isEmpty() || (std::strcmp(mode, "loadall") == 0 && bank.bitmap(9).isEmpty()))
        return 1;
    std::printf("%ld\n", residentKb()); // held after the load: the text alone
    return 0;
}

struct Run {
    // From ru_maxrss, which Linux gives in KB.
    long peakKb = 0;
    // The number the child printed, in KB.
    long afterKb = 0;
};

// Starts self again with --child and waits for its end. A child that cannot be started or that
// fails ends this process with status 1, so callers need no check of their own.
Run spawnChild(const char* self, const char* mode, const QString& dir)
{
    const QByteArray d = QFile::encodeName(dir);
    char* argv[] = {const_cast<char*>(self), const_cast<char*>("--child"), const_cast<char*>(mode),
                    const_cast<char*>(d.constData()), nullptr};
    int out[2];
    if (::pipe(out) != 0)
        std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end of the pipe becomes the child's stdout, and the child gives up its copy of the
    // read end.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid;
    if (posix_spawn(&pid, self, &actions, nullptr, argv, environ) != 0)
        std::exit(1);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char text[64] = {};
    // Blocks until the child writes or ends. This process has closed its own write end by now;
    // with that open, a child that prints nothing would leave the read waiting forever.
    const ssize_t n = ::read(out[0], text, sizeof text - 1);
    ::close(out[0]);
    int status = 0;
    // wait4 fills in the usage of this one child, where getrusage with RUSAGE_CHILDREN would give
    // the largest child so far.
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || n <= 0) {
        std::fprintf(stderr, "the %s run failed\n", mode);
        std::exit(1);
    }
    return {usage.ru_maxrss, std::atol(text)};
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Comes before the temporary folder is made, because a child works in its parent's folder.
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], QString::fromLocal8Bit(argv[3]));

    QTemporaryDir dir;
    if (argc > 1 && std::strcmp(argv[1], "full") == 0) {
        // Written by a child too: a child's peak starts from its parent's, the exec keeps it.
        spawnChild("/proc/self/exe", "makeall", dir.path());
        qint64 bytes = 0;
        for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files))
            bytes += f.size();
        const double filesMb = double(bytes) / (1024 * 1024);
        const Run raw = spawnChild("/proc/self/exe", "rawall", dir.path());
        const Run load = spawnChild("/proc/self/exe", "loadall", dir.path());
        std::printf("27 memory files            %9.1f MB\n", filesMb);
        // KB over 1024 gives MB: a peak of 1572864 KB is 1536.0 MB, and against 1024 MB of files
        // 1.50 x.
        std::printf("raw read of all (baseline) %9.1f MB  %.2f x files\n", raw.peakKb / 1024.0, raw.peakKb / 1024.0 / filesMb);
        std::printf("LoadMemoryFiles peak       %9.1f MB  %.2f x files\n", load.peakKb / 1024.0, load.peakKb / 1024.0 / filesMb);
        std::printf("  held after the load      %9.1f MB  %.2f x files\n", load.afterKb / 1024.0, load.afterKb / 1024.0 / filesMb);
        std::printf("load peak / raw read peak  %9.2f\n", double(load.peakKb) / double(raw.peakKb));
        return 0;
    }
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("pttxt1.dat"));
    {
        // ASCII lines, and the CR LF the writer puts after the text.
        const bool japanese = argc > 2 && std::strcmp(argv[2], "japanese") == 0;
        const QByteArray line = japanese ? QStringLiteral(u"いろはにほへと　ちりぬるを　わかよたれそ\r\n").toUtf8()
                                         : QByteArray("The quick brown fox jumps over the lazy dog. 0123456789\r\n");
        QByteArray block;
        // Whole lines until 4 MB are reached: the ASCII line has 57 bytes, so 73585 of them make a
        // block of 4194345 bytes.
        while (block.size() < 4 * 1024 * 1024)
            block += line;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // Two bytes are kept back for the closing CR LF: for 1 MB, 1048574 bytes of text and
        // 1048576 in the file. The last write is cut to what is left.
        for (qint64 left = megabytes * 1024 * 1024 - 2; left > 0; left -= block.size())
            f.write(block.constData(), std::min<qint64>(left, block.size()));
        f.write("\r\n");
    }
    // The scope above has closed the file, so its buffered bytes are out before the size is taken
    // and the children open it.
    const double fileMb = double(QFileInfo(path).size()) / (1024 * 1024);
    const Run raw = spawnChild("/proc/self/exe", "raw", dir.path());
    const Run load = spawnChild("/proc/self/exe", "load", dir.path());
    std::printf("text memory file          %9.1f MB\n", fileMb);
    std::printf("raw read (baseline) peak  %9.1f MB  %.2f x file\n", raw.peakKb / 1024.0, raw.peakKb / 1024.0 / fileMb);
    std::printf("LoadMemoryFiles peak      %9.1f MB  %.2f x file\n", load.peakKb / 1024.0, load.peakKb / 1024.0 / fileMb);
    std::printf("  held after the load     %9.1f MB  %.2f x file\n", load.afterKb / 1024.0, load.afterKb / 1024.0 / fileMb);
    std::printf("load peak / raw read peak %9.2f\n", double(load.peakKb) / double(raw.peakKb));
    return 0;
}
