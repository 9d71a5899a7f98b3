// wmfrender in.wmf out.png [--dpi N]: draws a metafile at its natural size into a PNG.
#include "picture/WmfPicture.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstring>

// Reads the whole input file, has WmfPicture parse it, and saves the image drawn at the chosen
// resolution, 96 dpi unless told. It returns 2 for a wrong command line and 1 when reading,
// parsing, drawing or saving fails.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const char* in = nullptr;
    const char* out = nullptr;
    double dpi = 96;
    for (int i = 1; i < argc; ++i) {
        // A --dpi with nothing after it is taken as a file name. atof gives 0 for a word that is
        // no number, which then ends in the usage message.
        if (std::strcmp(argv[i], "--dpi") == 0 && i + 1 < argc)
            dpi = std::atof(argv[++i]);
        else if (!in)
            in = argv[i];
        else if (!out)
            out = argv[i];
    }
    if (!in || !out || dpi <= 0) {
        std::fprintf(stderr, "usage: wmfrender in.wmf out.png [--dpi N]\n");
        return 2;
    }
    QFile f(QString::fromLocal8Bit(in));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "wmfrender: cannot read %s\n", in);
        return 1;
    }
    QString error;
    const WmfPicture pic = WmfPicture::fromBytes(f.readAll(), &error);
    if (pic.isNull()) {
        std::fprintf(stderr, "wmfrender: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    const QImage image = pic.toImage(dpi);
    if (image.isNull() || !image.save(QString::fromLocal8Bit(out), "PNG")) {
        std::fprintf(stderr, "wmfrender: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
